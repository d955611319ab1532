// The page's units: window units and view pixels, a gauge's own pixels on
// the screen, the screen's size as typed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { toUnits, toPixels, unitAt, gaugeMap, parseScreenSize, windowLabel } from "../units.js";

const half = { scale: [0.5, 0.25] };  // 2 units a pixel across, 4 down

test("pixels to units round to the nearest unit; the unit under a point is the one it lies in", () => {
  for (const [px, axis, units, under] of [
    [0, 0, 0, 0], [10, 0, 20, 20], [10.2, 0, 20, 20], [10.3, 0, 21, 20], [10.49, 0, 21, 20],
    [10, 1, 40, 40], [10.1, 1, 40, 40], [10.2, 1, 41, 40], [-1, 0, -2, -2], [-0.1, 0, -0, -1],
  ]) {
    assert.equal(toUnits(half, px, axis), units, `toUnits ${px} on axis ${axis}`);
    assert.equal(unitAt(half, px, axis), under, `unitAt ${px} on axis ${axis}`);
  }
  for (const units of [0, 1, 7, 1600]) assert.equal(toUnits(half, toPixels(half, units, 0), 0), units, `${units} units there and back`);
});

test("a gauge's own pixels map onto its box on the screen", () => {
  const m = gaugeMap({ box: [100, 50, 200, 100], native: [400, 400] });
  assert.deepEqual([m.x(0), m.y(0), m.x(400), m.y(400), m.w(40), m.h(40)], [100, 50, 300, 150, 20, 10]);
});

test("the screen's size as typed", () => {
  for (const [text, size] of [
    ["1920x1080", { width: 1920, height: 1080 }], [" 1920 X 1080 ", { width: 1920, height: 1080 }],
    ["800×600", { width: 800, height: 600 }], ["", { width: 0, height: 0 }], ["   ", { width: 0, height: 0 }],
    ["1920", null], ["1920x", null], ["x1080", null], ["19.2x10", null], ["-1x5", null], ["1920,1080", null],
  ]) assert.deepEqual(parseScreenSize(text), size, JSON.stringify(text));
});

test("a window's section by its number", () => {
  assert.deepEqual([windowLabel(0), windowLabel(7), windowLabel(12), windowLabel(123), windowLabel("7")],
                   ["[Window00]", "[Window07]", "[Window12]", "[Window123]", "[Window07]"]);
});
