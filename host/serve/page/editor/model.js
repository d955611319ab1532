// The panel editor's model: what the server's layout holds (GET /api/layout),
// what the editor shows of it (the screen, or one window), the selection and
// the gesture under way, and the edits (POST /api/edit operations) that the
// user's actions make of them. Positions go to the server in the window's own
// units (its size_mm); the editor draws in the pixels of the picture it shows.
import { toUnits, unitAt } from "../units.js";

export const DUPLICATE_OFFSET = 10;  // units right and down of the gauge duplicated

export const E = {
  on: false,
  layout: null,      // GET /api/layout
  lint: null,        // GET /api/lint
  catalog: null,     // GET /api/gauges
  backgrounds: [],   // GET /api/backgrounds
  live: null,        // the newest /api/live
  serial: -1,
  generation: -1,
  view: "screen",    // "screen", or the section of the one window shown
  selection: [],     // the ids of the selected gauges (gaugeId)
  selectAfter: null, // "SECTION/KEY" of gauges an edit made, selected once the layout has them
  zoom: null,        // page pixels a view pixel, or null: the view fits the page
  clipboard: null,   // { cut, items: [{ id, section, key }] }: gauges copied or cut, for a paste
  windowSection: null,  // the window the windows form edits
  gesture: null,     // the drag under way
  pending: Promise.resolve(),
  refreshing: false,
  message: "",
};

// Whether the page is in the editor's mode: the pointer then edits the
// layout rather than flying the panel.
export const isEditing = () => E.on;

// What the editor's modules do to the page, set by editor.js: draw(),
// status(), showView(), say(text, bad), edit(make, after), command(path,
// body, after), save(force).
export const hooks = {};

// A gauge by its identity through edits where the layout gives one (its
// line renumbered or moved by another edit is still the gauge selected), else by its key.
export const gaugeId = (g) => (g.id !== undefined && g.id !== null ? "#" + g.id : g.section + "/" + g.key);
export const keyOf = (g) => g.section + "/" + g.key;
export const gaugeById = (id) => E.layout && E.layout.gauges.find((g) => gaugeId(g) === id);
export const windowOf = (section) => E.layout && E.layout.windows.find((w) => w.section === section);
export const isOpen = (w) => Boolean(E.live && E.live.windows && E.live.windows[w.index] ? E.live.windows[w.index].visible
                                                                                         : w.visible);
export const selectedGauges = () => E.selection.map(gaugeById).filter(Boolean);

// A new layout from the server: the selection keeps the gauges it still has,
// and a view of a window that went shows the screen.
export function takeLayout(layout) {
  E.layout = layout;
  E.serial = layout.serial;
  E.generation = layout.generation;
  const known = new Set(layout.gauges.map(gaugeId));
  E.selection = E.selection.filter((id) => known.has(id));
  if (E.selectAfter) {
    const wanted = new Set(E.selectAfter);
    E.selection = layout.gauges.filter((g) => wanted.has(keyOf(g))).map(gaugeId);
    E.selectAfter = null;
  }
  if (E.clipboard) E.clipboard.items = E.clipboard.items.filter((c) => known.has(c.id));
  if (E.view !== "screen" && !windowOf(E.view)) E.view = "screen";
}

// The windows of the view, topmost last: on the screen the open 2D windows
// in the panel's order; else the one window shown.
export function viewWindows() {
  if (!E.layout) return [];
  if (E.view !== "screen") return E.layout.windows.filter((w) => w.section === E.view && w.index >= 0);
  return E.layout.windows.filter((w) => w.index >= 0 && !w.vcockpit && isOpen(w))
    .sort((a, b) => a.index - b.index);
}
export const origin = (w) => (E.view === "screen" && w.box ? [w.box[0], w.box[1]] : [0, 0]);

// A gauge's box in the view's pixels; null where the view does not show it.
export function viewBox(g) {
  const w = windowOf(g.section);
  if (!w || !g.box || !viewWindows().includes(w)) return null;
  const o = origin(w);
  return [o[0] + g.box[0], o[1] + g.box[1], g.box[2], g.box[3]];
}
// The gauges the view shows, topmost last.
export function viewGauges() {
  const order = viewWindows();
  return E.layout ? E.layout.gauges.filter((g) => viewBox(g))
    .sort((a, b) => order.indexOf(windowOf(a.section)) - order.indexOf(windowOf(b.section))) : [];
}
// The topmost window of the view under a point of it.
export function windowAt(p) {
  const list = viewWindows();
  for (let i = list.length - 1; i >= 0; --i) {
    const w = list[i];
    const o = origin(w);
    if (p.x >= o[0] && p.y >= o[1] && p.x < o[0] + w.pixels[0] && p.y < o[1] + w.pixels[1]) return w;
  }
  return null;
}
// The topmost gauge under a point, of the window that shows there.
export function gaugeAt(p) {
  const w = windowAt(p);
  if (!w) return null;
  const list = viewGauges().filter((g) => g.section === w.section);
  for (let i = list.length - 1; i >= 0; --i) {
    const b = viewBox(list[i]);
    if (p.x >= b[0] && p.y >= b[1] && p.x < b[0] + b[2] && p.y < b[1] + b[3]) return list[i];
  }
  return null;
}

// A gauge's x, y, w, h in its window's units, as its line gives them or as the host sizes it.
export function unitsOf(g) {
  const w = windowOf(g.section);
  return [g.x, g.y, g.w !== null ? g.w : toUnits(w, g.box[2], 0), g.h !== null ? g.h : toUnits(w, g.box[3], 1)];
}

// A box of the view's pixels in its window's units.
export function boxUnits(w, b) {
  const o = origin(w);
  return [toUnits(w, b[0] - o[0], 0), toUnits(w, b[1] - o[1], 1), toUnits(w, b[2], 0), toUnits(w, b[3], 1)];
}

// The resize handles of a box, by the compass.
export function handles(b) {
  const [x, y, w, h] = b;
  return [
    { name: "nw", x, y }, { name: "n", x: x + w / 2, y }, { name: "ne", x: x + w, y },
    { name: "e", x: x + w, y: y + h / 2 }, { name: "se", x: x + w, y: y + h },
    { name: "s", x: x + w / 2, y: y + h }, { name: "sw", x, y: y + h }, { name: "w", x, y: y + h / 2 },
  ];
}
// The handle of the one gauge selected within `reach` view pixels of a point.
export function handleAt(p, reach) {
  if (E.selection.length !== 1) return null;
  const g = gaugeById(E.selection[0]);
  const b = g && viewBox(g);
  if (!b) return null;
  return handles(b).find((h) => Math.abs(p.x - h.x) <= reach && Math.abs(p.y - h.y) <= reach) || null;
}
export const cursorOf = (handle) => ({ n: "ns-resize", s: "ns-resize", e: "ew-resize", w: "ew-resize", nw: "nwse-resize",
                                       se: "nwse-resize", ne: "nesw-resize", sw: "nesw-resize" })[handle];

// A band's box from where the drag began to the pointer.
export const band = (g) => [Math.min(g.p0.x, g.p.x), Math.min(g.p0.y, g.p.y), Math.abs(g.p.x - g.p0.x), Math.abs(g.p.y - g.p0.y)];

// Where the gauges of a gesture stand now, by id.
export function gestureBoxes() {
  const g = E.gesture;
  if (!g || (g.kind !== "move" && g.kind !== "resize")) return new Map();
  const out = new Map();
  for (const [id, b] of g.starts) {
    out.set(id, g.kind === "move" ? [b[0] + g.dx, b[1] + g.dy, b[2], b[3]] : g.box);
  }
  return out;
}

// ---- the edits the user's actions make

// A move that ends: the shift in each window's units, from where the gauges
// stand when the edit goes out (an edit before it may have moved them).
export function moveEdits(g) {
  const shifts = [];
  for (const [id, b] of g.starts) {
    const gauge = gaugeById(id);
    const w = windowOf(gauge.section);
    const o = origin(w);
    const x = toUnits(w, b[0] + g.dx - o[0], 0), y = toUnits(w, b[1] + g.dy - o[1], 1);
    shifts.push([id, x - gauge.x, y - gauge.y]);
  }
  return () => shifts.map(([id, dx, dy]) => [gaugeById(id), dx, dy]).filter(([x, dx, dy]) => x && (dx || dy))
    .map(([x, dx, dy]) => ({ op: "move", section: x.section, gauge: x.key, x: x.x + dx, y: x.y + dy }));
}

// A resize that ends: a move where its corner went, a resize where its size
// changed (or the line gives none), nothing where the gauge stays as it was.
export function resizeEdits(g) {
  const gauge = gaugeById(g.id);
  const w = windowOf(gauge.section);
  const [x, y, bw, bh] = boxUnits(w, g.box);
  const [ww, hh] = [Math.max(1, bw), Math.max(1, bh)];
  const [x0, y0, w0, h0] = unitsOf(gauge);
  if (ww === w0 && hh === h0 && x === x0 && y === y0) return [];
  const ops = [];
  if (x !== x0 || y !== y0) ops.push({ op: "move", section: gauge.section, gauge: gauge.key, x, y });
  if (ww !== w0 || hh !== h0 || gauge.w === null) ops.push({ op: "resize", section: gauge.section, gauge: gauge.key, w: ww, h: hh });
  return ops;
}

// A band that ends: the gauges it touches join those kept; a band too small
// to see (under 3 page pixels each way, `zoom` page pixels a view pixel) is
// a click, and keeps only those.
export function bandSelection(g, zoom) {
  const r = band(g);
  const inside = viewGauges().filter((x) => {
    const b = viewBox(x);
    return b[0] < r[0] + r[2] && r[0] < b[0] + b[2] && b[1] < r[1] + r[3] && r[1] < b[1] + b[3];
  }).map(gaugeId);
  return r[2] * zoom < 3 && r[3] * zoom < 3 ? g.keep : Array.from(new Set(g.keep.concat(inside)));
}

export function nudgeEdits(dx, dy) {
  return () => selectedGauges().map((g) => ({ op: "move", section: g.section, gauge: g.key, x: g.x + dx, y: g.y + dy }));
}

// The highest number of a section first: a removal renumbers the gauges after it.
export function removeEdits(ids) {
  return () => ids.map(gaugeById).filter(Boolean).sort((a, b) => a.section.localeCompare(b.section) || b.number - a.number)
    .map((g) => ({ op: "remove", section: g.section, gauge: g.key }));
}

export function duplicateEdits() {
  return () => selectedGauges().map((g) => {
    const [x, y, w, h] = unitsOf(g);
    const op = { op: "add", section: g.section, name: g.name, x: x + DUPLICATE_OFFSET, y: y + DUPLICATE_OFFSET, w, h };
    if (g.parameter) op.parameter = g.parameter;
    return op;
  });
}

// The numbers typed for the one gauge selected: a move and a resize where they differ.
export function numbersEdits(g, [x, y, w, h]) {
  const [x0, y0, w0, h0] = unitsOf(g);
  const ops = [];
  if (x !== x0 || y !== y0) ops.push({ op: "move", section: g.section, gauge: g.key, x, y });
  if (w !== w0 || h !== h0) ops.push({ op: "resize", section: g.section, gauge: g.key, w, h });
  return ops;
}

// A gauge of the catalog dropped at a point of window w: its top left corner
// in the unit under the pointer, its catalog width, the height that keeps its
// pictures' proportions on the screen.
export function addEdit(g, w, p) {
  const o = origin(w);
  const width = g.size[0];
  const height = Math.max(1, Math.round(width * w.scale[0] * g.native[1] / g.native[0] / w.scale[1]));
  return { op: "add", section: w.section, name: g.name, x: unitAt(w, p.x - o[0], 0), y: unitAt(w, p.y - o[1], 1), w: width, h: height };
}

// The pointer's place as the status line tells it: in its window's units and
// pixels, or in the view's pixels off every window.
export function pointerText(p) {
  const w = windowAt(p);
  if (!w) return `${Math.floor(p.x)}, ${Math.floor(p.y)} px`;
  const o = origin(w);
  const px = p.x - o[0], py = p.y - o[1];
  return `${w.label} ${unitAt(w, px, 0)}, ${unitAt(w, py, 1)} units · ${Math.floor(px)}, ${Math.floor(py)} px`;
}

// A window's key as the layout gives it (letter case aside); "" where the
// section does not give it.
export function keyValue(w, key) {
  if (key === "title") return w.title;
  for (const [k, v] of Object.entries(w.keys)) if (k.toLowerCase() === key.toLowerCase()) return v;
  return "";
}

// ---- the layout aids: several gauges of one window laid out by the server

// The selection's gauges when they are of one window, the first selected first; else null.
function oneWindow() {
  const list = selectedGauges();
  return list.length && list.every((g) => g.section === list[0].section) ? list : null;
}

// "align", "distribute" or "same_size" with its word: an edit, or a reason there is none.
export function layoutEdit(op, word) {
  const list = oneWindow();
  const fewest = op === "distribute" ? 3 : 2;
  if (!list) return { why: "select gauges of one window" };
  if (list.length < fewest) return { why: `${op.replace("_", " ")} takes ${fewest} gauges or more` };
  const field = { align: "edge", distribute: "axis", same_size: "measure" }[op];
  return { op: { op, section: list[0].section, gauges: list.map((g) => g.key), [field]: word } };
}

// ---- copy, cut and paste between windows

export function copySelection(cut) {
  const list = selectedGauges();
  E.clipboard = list.length ? { cut, items: list.map((g) => ({ id: gaugeId(g), section: g.section, key: g.key })) } : null;
  return list.length;
}

// The paste into window `to`: a copy of each gauge (a gauge cut goes there
// instead), its units as its line gives them, held inside the window; a copy
// into its own window stands DUPLICATE_OFFSET right and down. The highest
// number of a section first, as a gauge taken out renumbers those after it.
export function pasteEdits(to) {
  const clip = E.clipboard;
  return () => {
    if (!clip) return [];
    const target = windowOf(to);
    const list = clip.items.map((c) => gaugeById(c.id)).filter(Boolean)
      .filter((g) => !(clip.cut && g.section === to))
      .sort((a, b) => a.section.localeCompare(b.section) || b.number - a.number);
    return list.map((g) => {
      const [x, y, w, h] = unitsOf(g);
      const op = { op: clip.cut ? "move_to" : "copy_to", section: g.section, gauge: g.key, to };
      const shift = g.section === to ? DUPLICATE_OFFSET : 0;
      const units = target && target.units;
      const inside = (v, size, axis) => (units ? Math.max(0, Math.min(v, Math.round(units[axis]) - size)) : v);
      const [px, py] = [inside(x + shift, w, 0), inside(y + shift, h, 1)];
      if (px !== x || py !== y) Object.assign(op, { x: px, y: py });
      return op;
    });
  };
}

// A gauge of a module not on this machine, by its name, as a placeholder of
// the size typed at the top left of window w; null with why when the name is no Module!Gauge.
export function placeholderEdit(w, name, size) {
  name = name.trim();
  if (!/^[^!]+![^!]+$/.test(name)) return { why: "name the gauge as Module!Gauge" };
  if (!(size[0] >= 1 && size[1] >= 1)) return { why: "give the placeholder's width and height in window units" };
  return { op: { op: "add", section: w.section, name, x: 0, y: 0, w: Math.round(size[0]), h: Math.round(size[1]), placeholder: true } };
}

// The names of the gauges of the file that stand as placeholders (no module here to draw them).
export function placeholderNames() {
  if (!E.layout) return [];
  return Array.from(new Set(E.layout.gauges.filter((g) => g.skipped).map((g) => g.name))).sort();
}

// The one gauge's line as typed: a set_line edit, or none where it did not change.
export function lineEdit(g, text) {
  return text === g.text ? [] : [{ op: "set_line", section: g.section, gauge: g.key, text }];
}

// ---- zoom and rulers

export const ZOOM_STEPS = [0.25, 0.5, 0.75, 1, 1.5, 2, 3, 4, 6, 8];
// The zoom a step in or out of `now` (page pixels a view pixel).
export function zoomStep(now, inward) {
  if (inward) return ZOOM_STEPS.find((z) => z > now * 1.001) || ZOOM_STEPS[ZOOM_STEPS.length - 1];
  return [...ZOOM_STEPS].reverse().find((z) => z < now / 1.001) || ZOOM_STEPS[0];
}

export const RULER_GAP_PX = 48;  // the least room between two numbered ticks, in page pixels
// A ruler's step in window units: 1, 2 or 5 times a power of ten, the least
// that leaves RULER_GAP_PX between ticks at `pagePerUnit` page pixels a unit.
export function rulerStep(pagePerUnit) {
  for (let p = 1; p < 1e7; p *= 10) for (const m of [1, 2, 5]) if (m * p * pagePerUnit >= RULER_GAP_PX) return m * p;
  return 1e7;
}
