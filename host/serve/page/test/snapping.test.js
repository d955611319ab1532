// Where the editor's drags land: the nearest line within reach, the grid in
// window units, a resize's proportions.
import { test } from "node:test";
import assert from "node:assert/strict";
import { snapAxis, snapMove, resizeBox, boxOnGrid } from "../editor/snapping.js";
import { editorWith } from "./fixture.js";

test("a box snaps its nearest edge or centre to the nearest line of the others, within reach", () => {
  const others = [[100, 100, 50, 50], [300, 0, 20, 20]];
  for (const [id, box, axis, reach, snap] of [
    ["left to left", [103, 0, 10, 10], 0, 6, { shift: -3, line: 100 }],
    ["left to the other's right", [148, 0, 10, 10], 0, 6, { shift: 2, line: 150 }],
    ["right to left", [88, 0, 10, 10], 0, 6, { shift: 2, line: 100 }],
    ["centre to centre", [119, 0, 10, 10], 0, 6, { shift: 1, line: 125 }],
    ["the nearest of several", [296, 0, 10, 10], 0, 6, { shift: -1, line: 300 }],
    ["exactly at reach", [106, 0, 10, 10], 0, 6, { shift: -6, line: 100 }],
    ["out of reach", [107, 0, 10, 10], 0, 6, null],
    ["top to top, on the y axis", [0, 97, 40, 40], 1, 6, { shift: 3, line: 100 }],
    ["no other box", [0, 0, 10, 10], 0, 6, null],
  ]) assert.deepEqual(snapAxis(box, axis, id === "no other box" ? [] : others, reach), snap, id);
});

test("a tie keeps the line found first", () => {
  // Each edge and the centre 2 from a line: the other's left edge, for the box's left, comes first.
  assert.deepEqual(snapAxis([98, 0, 10, 10], 0, [[100, 0, 10, 10]], 6), { shift: 2, line: 100 });
});

test("a move snaps to the grid in window units, then to the other gauges", () => {
  const E = editorWith();
  const start = [50, 50, 100, 100];  // gauge00, 2 units a pixel
  const move = (dx, dy, options) => {
    const g = { kind: "move", primary: "Window00/gauge00", starts: new Map([["Window00/gauge00", start]]), dx, dy, moved: true };
    snapMove(g, options);
    return [g.dx, g.dy, g.guides];
  };
  // Grid of 10 units (5 pixels): a shift of 7 pixels, 14 units, lands on 10 units' step.
  assert.deepEqual(move(7, 3, { step: 10, snap: false, reach: 6 }), [5, 5, { x: [], y: [] }]);
  assert.deepEqual(move(-2, 0, { step: 10, snap: false, reach: 6 }), [0, 0, { x: [], y: [] }]);
  // Beside gauge02 (200, 50, 50, 50): the right edge, 150 + 47, snaps to its left at 200;
  // the bottom, 150 + 1, to gauge01's top (650, 150), the first line 1 away.
  assert.deepEqual(move(47, 1, { step: 0, snap: true, reach: 6 }), [50, 0, { x: [200], y: [150] }]);
  // The gauges of the selection are no lines to snap to: gauge02 held too, x stays.
  E.selection = ["Window00/gauge00", "Window00/gauge02"];
  const both = { kind: "move", primary: "Window00/gauge00", dx: 47, dy: 1, moved: true,
                 starts: new Map([["Window00/gauge00", start], ["Window00/gauge02", [200, 50, 50, 50]]]) };
  snapMove(both, { step: 0, snap: true, reach: 6 });
  assert.deepEqual([both.dx, both.dy, both.guides], [47, 0, { x: [], y: [150] }]);
});

test("a resize follows the pointer by its handle, its proportions kept unless free", () => {
  const at = (handle, dx, dy, free) =>
    resizeBox({ start: [100, 100, 40, 20], p0: { x: 0, y: 0 }, handle }, { x: dx, y: dy }, free);
  for (const [id, handle, dx, dy, free, box] of [
    ["east, free", "e", 10, 5, true, [100, 100, 50, 20]],
    ["east, kept", "e", 10, 5, false, [100, 100, 50, 25]],
    ["west, kept: its right edge stays", "w", -20, 0, false, [80, 100, 60, 30]],
    ["south, kept", "s", 0, 10, false, [100, 100, 60, 30]],
    ["north-west, free", "nw", -10, -5, true, [90, 95, 50, 25]],
    ["south-east, by the larger share", "se", 40, 2, false, [100, 100, 80, 40]],
    ["south-east, by height", "se", 2, 20, false, [100, 100, 80, 40]],
    ["never past the opposite edge", "e", -100, 0, true, [100, 100, 1, 20]],
    ["north, past the bottom", "n", 0, 50, true, [100, 119, 40, 1]],
    ["west, past the right edge", "w", 100, 0, true, [139, 100, 1, 20]],
  ]) assert.deepEqual(at(handle, dx, dy, free), box, id);
});

test("a box on a grid: each number to the nearest step of its window's units", () => {
  const w = { scale: [0.5, 0.5] };  // 10 units: 5 pixels
  assert.deepEqual(boxOnGrid(w, [51, 49, 23, 26], 10), [50, 50, 25, 25]);
  assert.deepEqual(boxOnGrid({ scale: [1, 2] }, [14, 14, 16, 16], 10), [10, 20, 20, 20]);
});
