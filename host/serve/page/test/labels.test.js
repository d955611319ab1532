// Where the overlays' labels stand: below, above, right, inside, then crowded.
import { test } from "node:test";
import assert from "node:assert/strict";
import { labelPlacer, inBox, LABEL_HEIGHT } from "../labels.js";

test("labels of one box take its spots in turn, then are crowded at the first", () => {
  const place = labelPlacer();
  const box = [100, 100, 80, 20];
  const spots = [
    { x: 100, y: 120 + LABEL_HEIGHT, crowded: false },  // below
    { x: 100, y: 98, crowded: false },                   // above
    { x: 182, y: 100 + LABEL_HEIGHT, crowded: false },  // right
    { x: 102, y: 100 + LABEL_HEIGHT, crowded: false },  // inside its top left corner
    { x: 100, y: 120 + LABEL_HEIGHT, crowded: true },   // no room left
  ];
  spots.forEach((spot, i) => assert.deepEqual(place("tip 12", ...box), spot, `label ${i + 1}`));
});

test("labels of boxes apart do not crowd each other; a new placer starts empty", () => {
  const place = labelPlacer();
  assert.equal(place("a", 0, 0, 10, 10).crowded, false);
  assert.deepEqual(place("a", 300, 300, 10, 10), { x: 300, y: 310 + LABEL_HEIGHT, crowded: false });
  for (let i = 0; i < 4; ++i) place("wide label", 0, 200, 10, 10);
  assert.equal(place("wide label", 0, 200, 10, 10).crowded, true);
  assert.equal(labelPlacer()("wide label", 0, 200, 10, 10).crowded, false);
});

test("a longer text needs more room: a short one fits beside where a long one does not", () => {
  const place = labelPlacer();
  place("x", 0, 0, 10, 10);             // below the first box, 8.6 pixels wide
  const short = place("x", 10, 0, 10, 10);
  assert.equal(short.y, 10 + LABEL_HEIGHT, "a short label fits below its neighbour");
  const place2 = labelPlacer();
  place2("a long label", 0, 0, 10, 10);
  assert.notEqual(place2("x", 10, 0, 10, 10).y, 10 + LABEL_HEIGHT, "below is taken by the long one");
});

test("a point in a box: its left and top edges in, its right and bottom out", () => {
  const b = { x0: 10, y0: 20, x1: 30, y1: 40 };
  for (const [x, y, inside] of [[10, 20, true], [29.9, 39.9, true], [30, 25, false], [15, 40, false], [9.9, 25, false]])
    assert.equal(inBox({ x, y }, b), inside, `${x}, ${y}`);
});
