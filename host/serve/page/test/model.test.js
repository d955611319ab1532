// The editor's model: what the view shows of the layout, what lies under a
// point, and the edits that the user's actions make.
import { test } from "node:test";
import assert from "node:assert/strict";
import { E, viewWindows, viewBox, viewGauges, windowAt, gaugeAt, unitsOf, boxUnits, handleAt, takeLayout, moveEdits,
         resizeEdits, bandSelection, nudgeEdits, removeEdits, duplicateEdits, numbersEdits, addEdit, pointerText, keyValue,
         gestureBoxes, layoutEdit, copySelection, pasteEdits, placeholderEdit, lineEdit, zoomStep,
         rulerStep } from "../editor/model.js";
import { editorWith, layout } from "./fixture.js";

const sections = (list) => list.map((w) => w.section);
const ids = (list) => list.map((g) => g.section + "/" + g.key);

test("the screen shows the open 2D windows in the panel's order; a window's view, that window alone", () => {
  for (const [id, options, windows, gauges] of [
    ["the screen, Window01 closed", {}, ["Window00"], ["Window00/gauge00", "Window00/gauge01", "Window00/gauge02"]],
    ["the screen, Window01 open", { radioOpen: true }, ["Window00", "Window01"],
     ["Window00/gauge00", "Window00/gauge01", "Window00/gauge02", "Window01/gauge00"]],
    ["Window01 alone, closed", { view: "Window01" }, ["Window01"], ["Window01/gauge00"]],
    ["the virtual cockpit's section alone", { view: "VCockpit01" }, ["VCockpit01"], []],
  ]) {
    editorWith(options);
    assert.deepEqual(sections(viewWindows()), windows, id);
    assert.deepEqual(ids(viewGauges()), gauges, id);
  }
});

test("a gauge's box in the view's pixels: its window's place on the screen, or none", () => {
  const E = editorWith({ radioOpen: true });
  const radio = E.layout.gauges[3];
  assert.deepEqual(viewBox(radio), [610, 110, 100, 100]);
  E.view = "Window01";
  assert.deepEqual(viewBox(radio), [10, 10, 100, 100]);
  assert.equal(viewBox(E.layout.gauges[0]), null, "a gauge of another window");
});

test("under a point: the topmost window, and only its gauges", () => {
  editorWith({ radioOpen: true });
  for (const [x, y, window, gauge] of [
    [60, 60, "Window00", "Window00/gauge00"],
    [149.9, 149.9, "Window00", "Window00/gauge00"],
    [150, 150, "Window00", null],                  // just past gauge00's box
    [710.5, 160, "Window01", null],                // gauge01 of Window00, under Window01
    [620, 120, "Window01", "Window01/gauge00"],
    [900, 10, null, null],                         // off every window
  ]) {
    const p = { x, y };
    assert.equal(windowAt(p)?.section ?? null, window, `window at ${x}, ${y}`);
    assert.equal(gaugeAt(p) ? gaugeAt(p).section + "/" + gaugeAt(p).key : null, gauge, `gauge at ${x}, ${y}`);
  }
});

test("a gauge's units as its line gives them, or from its box where the line gives no size", () => {
  const E = editorWith();
  assert.deepEqual(unitsOf(E.layout.gauges[0]), [100, 100, 200, 200]);
  assert.deepEqual(unitsOf(E.layout.gauges[1]), [1300, 300, 122, 80]);
  assert.deepEqual(boxUnits(E.layout.windows[1], [610, 110, 50.4, 20.6]), [10, 10, 50, 21], "from its window's place on the screen");
  assert.deepEqual(boxUnits(E.layout.windows[0], [10, 20, 30, 40]), [20, 40, 60, 80]);
  E.view = "Window01";
  assert.deepEqual(boxUnits(E.layout.windows[1], [610, 110, 50.4, 20.6]), [610, 110, 50, 21], "in the window's own view");
});

test("a handle within reach of the one gauge selected", () => {
  editorWith({ selection: ["Window00/gauge00"] });
  assert.equal(handleAt({ x: 54, y: 46 }, 4.5).name, "nw");
  assert.equal(handleAt({ x: 150, y: 100 }, 4.5).name, "e");
  assert.equal(handleAt({ x: 100, y: 151 }, 4.5).name, "s");
  assert.equal(handleAt({ x: 100, y: 100 }, 4.5), null, "the middle");
  editorWith({ selection: ["Window00/gauge00", "Window00/gauge02"] });
  assert.equal(handleAt({ x: 50, y: 50 }, 4.5), null, "two selected: no handles");
});

test("a new layout keeps the selection's gauges it still has; a window that went shows the screen", () => {
  const E = editorWith({ view: "Window01", selection: ["Window00/gauge00", "Window00/gauge09", "Window01/gauge00"] });
  const next = layout();
  next.windows = next.windows.filter((w) => w.section !== "Window01");
  next.gauges = next.gauges.filter((g) => g.section !== "Window01");
  next.serial = 4;
  takeLayout(next);
  assert.deepEqual([E.selection, E.view, E.serial], [["Window00/gauge00"], "screen", 4]);
});

test("a move ends in a move of each gauge held by its shift in units, from where it stands then", () => {
  const E = editorWith({ selection: ["Window00/gauge00", "Window00/gauge02"] });
  const g = { kind: "move", dx: 10.2, dy: -3, moved: true,
              starts: new Map([["Window00/gauge00", [50, 50, 100, 100]], ["Window00/gauge02", [200, 50, 50, 50]]]) };
  E.gesture = g;
  assert.deepEqual(gestureBoxes().get("Window00/gauge02"), [210.2, 47, 50, 50]);
  const make = moveEdits(g);
  E.layout.gauges[2].x = 500;  // moved by an edit that went out first
  assert.deepEqual(make(), [
    { op: "move", section: "Window00", gauge: "gauge00", x: 120, y: 94 },
    { op: "move", section: "Window00", gauge: "gauge02", x: 520, y: 94 },
  ]);
  assert.deepEqual(moveEdits({ dx: 0.2, dy: 0.2, starts: new Map([["Window00/gauge00", [50, 50, 100, 100]]]) })(), [],
                   "less than half a unit: no edit");
});

test("a resize ends in a move where the corner went and a resize where the size changed", () => {
  editorWith();
  const resize = (id, box) => resizeEdits({ id, box });
  for (const [id, gauge, box, ops] of [
    ["the same box", "Window00/gauge00", [50, 50, 100, 100], []],
    ["larger", "Window00/gauge00", [50, 50, 110, 110], [{ op: "resize", section: "Window00", gauge: "gauge00", w: 220, h: 220 }]],
    ["from the top left", "Window00/gauge00", [40, 40, 110, 110], [
      { op: "move", section: "Window00", gauge: "gauge00", x: 80, y: 80 },
      { op: "resize", section: "Window00", gauge: "gauge00", w: 220, h: 220 }]],
    ["never below 1 unit", "Window00/gauge00", [50, 50, 0.1, 0.1], [{ op: "resize", section: "Window00", gauge: "gauge00", w: 1, h: 1 }]],
    ["a line without a size, the same box", "Window00/gauge01", [650, 150, 61, 40], []],
    ["a line without a size, moved: it gets its size", "Window00/gauge01", [660, 150, 61, 40], [
      { op: "move", section: "Window00", gauge: "gauge01", x: 1320, y: 300 },
      { op: "resize", section: "Window00", gauge: "gauge01", w: 122, h: 80 }]],
  ]) assert.deepEqual(resize(gauge, box), ops, id);
});

test("a band selects the gauges it touches with those kept; one too small to see is a click", () => {
  editorWith();
  const band = (p0, p, keep = []) => bandSelection({ p0, p, keep }, 1);
  assert.deepEqual(band({ x: 0, y: 0 }, { x: 160, y: 60 }), ["Window00/gauge00"]);
  assert.deepEqual(band({ x: 260, y: 0 }, { x: 140, y: 60 }), ["Window00/gauge00", "Window00/gauge02"], "drawn leftwards");
  assert.deepEqual(band({ x: 0, y: 0 }, { x: 160, y: 60 }, ["Window00/gauge02"]), ["Window00/gauge02", "Window00/gauge00"]);
  assert.deepEqual(band({ x: 60, y: 60 }, { x: 62, y: 62 }, ["Window00/gauge02"]), ["Window00/gauge02"], "a click keeps");
  assert.deepEqual(band({ x: 60, y: 0 }, { x: 62, y: 100 }), ["Window00/gauge00"], "thin but long: a band");
  assert.deepEqual(bandSelection({ p0: { x: 60, y: 60 }, p: { x: 62, y: 62 }, keep: [] }, 2), ["Window00/gauge00"],
                   "4 page pixels at twice the zoom: a band");
});

test("keys' edits: a nudge, a removal from the highest number, a duplicate beside", () => {
  const E = editorWith({ selection: ["Window00/gauge00", "Window01/gauge00", "Window00/gauge02"] });
  assert.deepEqual(nudgeEdits(1, -10)().map((o) => [o.section, o.gauge, o.x, o.y]),
                   [["Window00", "gauge00", 101, 90], ["Window01", "gauge00", 11, 0], ["Window00", "gauge02", 401, 90]]);
  assert.deepEqual(removeEdits(E.selection)().map((o) => o.section + "/" + o.gauge),
                   ["Window00/gauge02", "Window00/gauge00", "Window01/gauge00"]);
  E.selection = ["Window00/gauge01", "Window00/gauge02"];
  assert.deepEqual(duplicateEdits()(), [
    { op: "add", section: "Window00", name: "Tarvo5!Fuel", x: 1310, y: 310, w: 122, h: 80 },
    { op: "add", section: "Window00", name: "Tarvo5!SWToggle", x: 410, y: 110, w: 100, h: 100, parameter: "10" },
  ]);
});

test("numbers typed for a gauge: a move and a resize only where they differ", () => {
  const g = editorWith().layout.gauges[0];
  assert.deepEqual(numbersEdits(g, [100, 100, 200, 200]), []);
  assert.deepEqual(numbersEdits(g, [5, 100, 200, 200]), [{ op: "move", section: "Window00", gauge: "gauge00", x: 5, y: 100 }]);
  assert.deepEqual(numbersEdits(g, [100, 100, 200, 7]), [{ op: "resize", section: "Window00", gauge: "gauge00", w: 200, h: 7 }]);
});

test("a gauge dropped from the picker: at the unit under the pointer, its pictures' proportions kept", () => {
  const E = editorWith({ radioOpen: true });
  const item = { name: "Tarvo5!SWland", size: [50, 49], native: [100, 200] };
  assert.deepEqual(addEdit(item, E.layout.windows[0], { x: 10.9, y: 20.2 }),
                   { op: "add", section: "Window00", name: "Tarvo5!SWland", x: 21, y: 40, w: 50, h: 100 });
  assert.deepEqual(addEdit(item, E.layout.windows[1], { x: 620.5, y: 130 }),
                   { op: "add", section: "Window01", name: "Tarvo5!SWland", x: 20, y: 30, w: 50, h: 100 });
});

test("the pointer's place: its window's units and pixels, or the view's pixels", () => {
  editorWith({ radioOpen: true });
  assert.equal(pointerText({ x: 101.5, y: 40.7 }), "[Window00] 203, 81 units · 101, 40 px");
  assert.equal(pointerText({ x: 612.5, y: 101 }), "[Window01] 12, 1 units · 12, 1 px");
  assert.equal(pointerText({ x: 900.5, y: 3 }), "900, 3 px");
});

test("a window's key as the layout gives it, whatever its letter case", () => {
  const w = editorWith().layout.windows[0];
  assert.deepEqual(["title", "file", "size_mm", "SIZE_MM", "position"].map((k) => keyValue(w, k)),
                   ["Main", "main.bmp", "1600,1000", "1600,1000", ""]);
  assert.equal(E.layout.windows.length, 3);
});

test("a selection follows its gauges by their identity when another edit renumbers them", () => {
  const E = editorWith();
  const next = layout();
  next.gauges.forEach((g, i) => { g.id = 10 + i; });
  takeLayout(next);
  E.selection = ["#11", "#12"];
  // Another page took gauge00 out: gauge01 and gauge02 are now gauge00 and gauge01, the same gauges.
  const after = layout();
  after.gauges.forEach((g, i) => { g.id = 10 + i; });
  after.gauges.splice(0, 1);
  after.gauges[0].key = "gauge00";
  after.gauges[1].key = "gauge01";
  after.serial = 9;
  takeLayout(after);
  assert.deepEqual(E.selection, ["#11", "#12"]);
  // An edit's new gauges, named by key in its answer, are selected by their identity once the layout has them.
  E.selectAfter = ["Window00/gauge01"];
  takeLayout(after);
  assert.deepEqual(E.selection, ["#12"]);
});

test("the layout aids ask the server for several gauges of one window, the first selected the anchor", () => {
  for (const [id, selection, op, word, expected] of [
    ["align left", ["Window00/gauge02", "Window00/gauge00"], "align", "left",
     { op: { op: "align", section: "Window00", gauges: ["gauge02", "gauge00"], edge: "left" } }],
    ["distribute", ["Window00/gauge00", "Window00/gauge01", "Window00/gauge02"], "distribute", "vertical",
     { op: { op: "distribute", section: "Window00", gauges: ["gauge00", "gauge01", "gauge02"], axis: "vertical" } }],
    ["same width", ["Window00/gauge01", "Window00/gauge00"], "same_size", "width",
     { op: { op: "same_size", section: "Window00", gauges: ["gauge01", "gauge00"], measure: "width" } }],
    ["one gauge", ["Window00/gauge00"], "align", "top", { why: "align takes 2 gauges or more" }],
    ["two to distribute", ["Window00/gauge00", "Window00/gauge01"], "distribute", "horizontal",
     { why: "distribute takes 3 gauges or more" }],
    ["two windows", ["Window00/gauge00", "Window01/gauge00"], "align", "left", { why: "select gauges of one window" }],
  ]) {
    editorWith({ selection, radioOpen: true });
    assert.deepEqual(layoutEdit(op, word), expected, id);
  }
});

test("a paste copies into a window, or moves what was cut; a copy into its own window stands aside", () => {
  for (const [id, selection, cut, to, expected] of [
    ["copy to another window, the units as written, held inside it", ["Window00/gauge00", "Window00/gauge02"], false, "Window01",
     [{ op: "copy_to", section: "Window00", gauge: "gauge02", to: "Window01", x: 100, y: 50 },
      { op: "copy_to", section: "Window00", gauge: "gauge00", to: "Window01", x: 0, y: 0 }]],
    ["copy into its own window", ["Window00/gauge00"], false, "Window00",
     [{ op: "copy_to", section: "Window00", gauge: "gauge00", to: "Window00", x: 110, y: 110 }]],
    ["cut: the highest number first", ["Window00/gauge00", "Window00/gauge01"], true, "Window01",
     [{ op: "move_to", section: "Window00", gauge: "gauge01", to: "Window01", x: 78, y: 70 },
      { op: "move_to", section: "Window00", gauge: "gauge00", to: "Window01", x: 0, y: 0 }]],
    ["cut and pasted into its own window: nothing", ["Window00/gauge00"], true, "Window00", []],
  ]) {
    const E = editorWith({ selection });
    E.layout.windows[1].units = [200, 150];
    copySelection(cut);
    assert.deepEqual(pasteEdits(to)(), expected, id);
  }
});

test("a placeholder is named Module!Gauge and sized; a line typed is a set_line where it changed", () => {
  const w = editorWith().layout.windows[0];
  assert.deepEqual(placeholderEdit(w, " Avionics!Radar ", [60, 40]),
                   { op: { op: "add", section: "Window00", name: "Avionics!Radar", x: 0, y: 0, w: 60, h: 40, placeholder: true } });
  assert.deepEqual(placeholderEdit(w, "Radar", [60, 40]), { why: "name the gauge as Module!Gauge" });
  assert.deepEqual(placeholderEdit(w, "A!B", [0, 40]), { why: "give the placeholder's width and height in window units" });
  const g = { section: "Window00", key: "gauge00", text: "gauge00=Tarvo5!Clock, 100, 100, 200, 200" };
  assert.deepEqual(lineEdit(g, g.text), []);
  assert.deepEqual(lineEdit(g, "gauge00=Tarvo5!Clock, 90, 100"),
                   [{ op: "set_line", section: "Window00", gauge: "gauge00", text: "gauge00=Tarvo5!Clock, 90, 100" }]);
});

test("zoom steps and ruler steps", () => {
  for (const [now, inward, expected] of [[1, true, 1.5], [1, false, 0.75], [0.6, true, 0.75], [0.6, false, 0.5],
                                         [8, true, 8], [0.25, false, 0.25]])
    assert.equal(zoomStep(now, inward), expected, `${now} ${inward ? "in" : "out"}`);
  // Page pixels a unit -> the least 1, 2 or 5 times ten to a power that leaves 48 page pixels between ticks.
  for (const [perUnit, expected] of [[48, 1], [47.9, 2], [10, 5], [0.5, 100], [0.4, 200], [0.05, 1000]])
    assert.equal(rulerStep(perUnit), expected, String(perUnit));
});
