// The panel editor of the live page (key E): select, move, resize, add and
// remove gauges and windows with the mouse while the gauges keep running;
// every change is an edit of the server's text of panel.cfg (POST /api/edit),
// undone and redone there, and written back by Save. This module puts the
// editor on the page, sends its edits in turn and draws the layer over the
// picture; the model, the gestures, the snapping and the forms are modules
// of their own.
import { $, el } from "../dom.js";
import { request, picture, text } from "../transport.js";
import { onLive } from "../state.js";
import { E, hooks, boxUnits, gaugeById, gaugeId, gestureBoxes, handles, band, selectedGauges, takeLayout,
         unitsOf, viewBox, viewGauges, viewWindows, windowOf, origin, layoutEdit, copySelection, pasteEdits,
         placeholderEdit, placeholderNames, lineEdit, isOpen,
         rulerStep, zoomStep } from "./model.js";
import { HANDLE_PX, startGestures } from "./gestures.js";
import { buildLint, buildParameterChoices, buildWindowForm, buildWindowsStrip, loadPicker, numbersChanged } from "./forms.js";

// ---- requests

// Edits go out one after the other; each answer brings the new layout.
function queue(work) {
  E.pending = E.pending.then(work).catch((e) => say("error: " + e.message, true));
  return E.pending;
}

// `make` gives the operations when the edits before them are done (a
// function of the layout then, or a list as it stands).
function edit(make, after) {
  return queue(async () => {
    const ops = (typeof make === "function" ? make() : make).map(withSerial);
    if (!ops.length) return;
    const a = await request("/api/edit", ops.length === 1 ? ops[0] : ops);
    if (a.status !== 200) {
      say(a.body && a.body.error ? a.body.error : "the edit was refused (" + a.status + ")", true);
      // Another page changed what this edit named: the layout as it is now,
      // the selection kept by the gauges' identities.
      if (a.status === 409) await refresh();
      return;
    }
    say("");
    takeState(a.body);
    if (after) after(a.body);
    await refresh();
  });
}

// An edit names the layout's serial it was made on: the server refuses it
// (409) when another edit changed what it names since. A server whose layout
// gives no identities takes no serial.
function withSerial(op) {
  const identities = E.layout && E.layout.gauges.some((g) => g.id !== undefined);
  return identities && op.serial === undefined ? { ...op, serial: E.serial } : op;
}

// The editing's state an answer brings, so that the badge does not wait for the next /api/live.
function takeState(body) {
  if (body && body.edit && E.live) {
    E.live = { ...E.live, edit: body.edit };
    status();
  }
}

// Undo, redo, save and revert, in turn with the edits; a file changed on
// disk (409) is shown as the conflict it is.
function command(path, body, after) {
  return queue(async () => {
    const a = await request(path, body);
    if (a.status === 409) {
      showConflict(a.body.error, a.body.read_only);
      return;
    }
    if (a.status !== 200) {
      say(a.body && a.body.error ? a.body.error : path + ": " + a.status, true);
      return;
    }
    say("");
    takeState(a.body);
    if (after) after(a.body);
    await refresh();
  });
}

async function refresh() {
  const [layout, lint, source] = await Promise.all([request("/api/layout"), request("/api/lint"), text("/api/source")]);
  if (layout.status === 200) E.layout = layout.body;
  if (lint.status === 200) E.lint = lint.body;
  if (source.status === 200) E.source = source.body;
  if (E.layout) takeLayout(E.layout);
  buildWindowsStrip();
  buildWindowForm();
  buildLint();
  buildParameterChoices();
  buildPlaceholders();
  buildText();
  showView();
  draw();
  status();
}

function say(text, bad) {
  E.message = text;
  const m = $("edit-message");
  m.textContent = text;
  m.classList.toggle("bad", Boolean(bad));
}

// ---- the picture and the layer over it

function shownImage() { return E.view === "screen" ? $("screen") : $("edit-window"); }
// The picture shown as an address an SVG image can take: the screen is a
// canvas (its pixels, taken once per gesture), a window an image.
function shownPicture() {
  const shown = shownImage();
  return shown.tagName === "CANVAS" ? shown.toDataURL() : shown.src;
}
function viewSize() {
  if (E.view === "screen") {
    const s = E.layout && E.layout.windows.find((w) => w.index === 0);
    return s ? s.pixels : [$("screen").width || 1, $("screen").height || 1];
  }
  const w = windowOf(E.view);
  return w ? w.pixels : [1, 1];
}
// Page pixels per view pixel.
function zoom() {
  return shownImage().getBoundingClientRect().width / viewSize()[0] || 1;
}
function viewPoint(e) {
  const r = shownImage().getBoundingClientRect();
  const [W, H] = viewSize();
  return { x: (e.clientX - r.left) * W / r.width, y: (e.clientY - r.top) * H / r.height };
}

function showView() {
  const single = E.view !== "screen";
  $("screen").classList.toggle("edit-hidden", E.on && single);
  $("overlay").classList.toggle("edit-hidden", E.on && single);
  const img = $("edit-window");
  img.classList.toggle("edit-hidden", !(E.on && single));
  if (E.on && single) loadWindowPicture();
  for (const tile of document.querySelectorAll("#edit-windows .tile"))
    tile.classList.toggle("active", tile.dataset.view === E.view);
  applyZoom();
  placeLayer();
}

// The one window shown, drawn anew as the gauges run: one picture at a time.
let windowPicture = { shown: "", loading: false };
function loadWindowPicture() {
  const want = E.view + "@" + (E.live ? E.live.frame : 0) + "@" + E.serial;
  if (windowPicture.loading || windowPicture.shown === want) return;
  windowPicture.loading = true;
  const img = $("edit-window");
  const done = () => {
    windowPicture = { shown: want, loading: false };
    img.dataset.shown = want;
    placeLayer();
    draw();
  };
  img.onload = done;
  img.onerror = done;
  img.src = picture("/api/window.png?section=" + encodeURIComponent(E.view) + "&frame=" + encodeURIComponent(want));
}

// A zoom chosen: the picture at that many page pixels a view pixel, the
// column scrolling; none: the picture fits the page as before.
function applyZoom() {
  const zoomed = E.on && E.zoom !== null;
  document.body.classList.toggle("edit-zoomed", zoomed);
  const width = zoomed ? Math.round(viewSize()[0] * E.zoom) + "px" : "";
  $("stage").style.width = E.view === "screen" ? width : "";
  $("edit-window").style.width = E.view === "screen" ? "" : width;
  $("edit-zoom-level").textContent = zoomed ? Math.round(E.zoom * 100) + "%" : "fit";
}

// A zoom in or out that keeps the point under the pointer (or the view's
// centre) where it was on the page.
function zoomBy(inward, at) {
  const column = $("edit-column");
  const r = shownImage().getBoundingClientRect();
  const client = at || { clientX: r.left + Math.min(r.width, column.clientWidth) / 2, clientY: r.top + Math.min(r.height, column.clientHeight) / 2 };
  const p = viewPoint(client);
  E.zoom = zoomStep(zoom(), inward);
  applyZoom();
  placeLayer();
  const after = shownImage().getBoundingClientRect();
  const [W, H] = viewSize();
  column.scrollLeft += after.left + p.x * after.width / W - client.clientX;
  column.scrollTop += after.top + p.y * after.height / H - client.clientY;
  draw();
}

function fitView() {
  E.zoom = null;
  applyZoom();
  placeLayer();
  draw();
}

function placeLayer() {
  const layer = $("edit-layer");
  const img = shownImage();
  layer.style.left = img.offsetLeft + "px";
  layer.style.top = img.offsetTop + "px";
  layer.style.width = img.offsetWidth + "px";
  layer.style.height = img.offsetHeight + "px";
  const [W, H] = viewSize();
  layer.setAttribute("viewBox", `0 0 ${W} ${H}`);
}

function draw() {
  const layer = $("edit-layer");
  layer.replaceChildren();
  if (!E.on || !E.layout) return;
  const z = zoom();
  layer.style.setProperty("--edit-stroke", 1 / z + "px");
  for (const w of viewWindows()) {
    const o = origin(w);
    layer.appendChild(el("svg:rect", { class: "edit-window" + (w.section === E.windowSection ? " chosen" : ""),
                                       x: o[0], y: o[1], width: w.pixels[0], height: w.pixels[1] }));
  }
  const moved = gestureBoxes();
  drawHeld(layer, moved);
  const selected = new Set(E.selection);
  for (const g of viewGauges()) {
    const id = gaugeId(g);
    const b = moved.get(id) || viewBox(g);
    layer.appendChild(el("svg:rect", { class: "edit-gauge" + (selected.has(id) ? " selected" : "") + (g.skipped ? " skipped" : ""),
                                       "data-id": id, x: b[0], y: b[1], width: b[2], height: b[3] },
                         el("svg:title", {}, `[${g.section}] ${g.key} ${g.name}`)));
  }
  if (E.selection.length === 1) {
    const g = gaugeById(E.selection[0]);
    const b = g && (moved.get(E.selection[0]) || viewBox(g));
    if (b) for (const h of handles(b)) {
      const s = HANDLE_PX / z;
      layer.appendChild(el("svg:rect", { class: "edit-handle", "data-handle": h.name, x: h.x - s / 2, y: h.y - s / 2,
                                         width: s, height: s }));
    }
  }
  if ($("edit-rulers").checked) for (const w of viewWindows()) drawRulers(layer, w, z);
  const gesture = E.gesture;
  if (gesture && gesture.guides) {
    const [W, H] = viewSize();
    for (const x of gesture.guides.x) layer.appendChild(el("svg:line", { class: "edit-guide", x1: x, y1: 0, x2: x, y2: H }));
    for (const y of gesture.guides.y) layer.appendChild(el("svg:line", { class: "edit-guide", x1: 0, y1: y, x2: W, y2: y }));
  }
  if (gesture && gesture.kind === "band") {
    const r = band(gesture);
    layer.appendChild(el("svg:rect", { class: "edit-band", x: r[0], y: r[1], width: r[2], height: r[3] }));
  }
}

// Rulers along a window's top and left edges, in its units, numbered as
// densely as the zoom leaves room for.
function drawRulers(layer, w, z) {
  const o = origin(w);
  const g = el("svg:g", { class: "edit-ruler" });
  const tick = 6 / z, font = 10 / z;
  for (const axis of [0, 1]) {
    const step = rulerStep(w.scale[axis] * z);
    const units = w.pixels[axis] / w.scale[axis];
    for (let u = 0; u <= units; u += step) {
      const at = o[axis] + u * w.scale[axis];
      if (axis === 0) {
        g.appendChild(el("svg:line", { x1: at, y1: o[1], x2: at, y2: o[1] + tick }));
        g.appendChild(el("svg:text", { x: at + 2 / z, y: o[1] + tick + font, "font-size": font }, String(u)));
      } else {
        g.appendChild(el("svg:line", { x1: o[0], y1: at, x2: o[0] + tick, y2: at }));
        g.appendChild(el("svg:text", { x: o[0] + tick + 2 / z, y: at + font, "font-size": font }, String(u)));
      }
    }
  }
  layer.appendChild(g);
}

// The pixels of the gauges a move or a resize holds, drawn where they go:
// the picture shown, cut to each gauge's box and carried to its new one.
function drawHeld(layer, moved) {
  const g = E.gesture;
  const holding = Boolean(g && (g.kind === "resize" || g.moved));
  document.body.classList.toggle("edit-holding", holding);
  if (!holding) return;
  const [W, H] = viewSize();
  if (!g.picture) g.picture = shownPicture();
  const defs = el("svg:defs");
  layer.appendChild(defs);
  let n = 0;
  for (const [id, from] of g.starts) {
    const to = moved.get(id);
    defs.appendChild(el("svg:clipPath", { id: "edit-held-" + n },
                        el("svg:rect", { x: from[0], y: from[1], width: from[2], height: from[3] })));
    layer.appendChild(el("svg:g", { class: "edit-held", transform: `translate(${to[0]} ${to[1]}) scale(${to[2] / from[2]} ${to[3] / from[3]}) ` +
                                                                 `translate(${-from[0]} ${-from[1]})` },
                         el("svg:image", { href: g.picture, x: 0, y: 0, width: W, height: H, preserveAspectRatio: "none",
                                           "clip-path": `url(#edit-held-${n})` })));
    ++n;
  }
}

// ---- the status line and the selection's numbers

function status() {
  const st = E.live && E.live.edit;
  const badge = $("edit-state");
  if (st) {
    badge.textContent = st.dirty ? "unsaved edits" : "saved";
    badge.classList.toggle("dirty", st.dirty);
    $("edit-undo").disabled = !st.undo;
    $("edit-redo").disabled = !st.redo;
    $("edit-undo").title = st.undo_label ? "undo " + st.undo_label + " (Ctrl+Z)" : "nothing to undo";
    $("edit-redo").title = st.redo_label ? "redo " + st.redo_label + " (Ctrl+Shift+Z)" : "nothing to redo";
    if (st.changed_on_disk) showConflict(E.layout ? E.layout.file.path + " changed on disk" : "the file changed on disk");
    else $("edit-conflict").classList.remove("shown");
  }
  const list = selectedGauges();
  const info = $("edit-selection");
  const numbers = $("edit-numbers");
  // Hidden, not taken out: the bar keeps its height, so the panel does not move under the pointer.
  numbers.classList.toggle("edit-invisible", list.length !== 1);
  const line = $("edit-line");
  const typingLine = document.activeElement === line;
  line.disabled = list.length !== 1;
  markText(list.length === 1 ? list[0].line : 0);
  if (!list.length) {
    info.textContent = "nothing selected: click a gauge, Shift-click or drag a band for more";
    line.value = "";
    return;
  }
  if (list.length > 1) {
    info.textContent = `${list.length} gauges selected`;
    line.value = "";
    return;
  }
  const g = list[0];
  const file = E.layout.file.path.split(/[\\/]/).pop();
  info.textContent = `[${g.section}] ${g.key} ${g.name} · ${file}:${g.line}` + (g.skipped ? ` · skipped: ${g.skipped}` : "");
  if (!typingLine) line.value = g.text;
  const moving = gestureBoxes().get(gaugeId(g));
  const u = moving ? boxUnits(windowOf(g.section), moving) : unitsOf(g);
  ["x", "y", "w", "h"].forEach((k, i) => {
    const input = $("edit-" + k);
    if (document.activeElement !== input) input.value = u[i];
  });
}

// ---- the file as text, in step with the picture

// The panel file's lines as they would be saved; a gauge's line selects it.
function buildText() {
  const list = $("edit-text-lines");
  if (E.source === undefined || list.dataset.serial === String(E.serial)) return;
  list.dataset.serial = String(E.serial);
  const gauges = new Map((E.layout ? E.layout.gauges : []).map((g) => [g.line, g]));
  list.replaceChildren();
  E.source.replace(/\r?\n$/, "").split(/\r?\n/).forEach((t, i) => {
    const g = gauges.get(i + 1);
    const li = el("li", { "data-line": i + 1, class: g ? "gauge" : "" }, t || " ");
    if (g) li.addEventListener("click", () => selectFromText(g));
    list.appendChild(li);
  });
  markText(selectedGauges().length === 1 ? selectedGauges()[0].line : 0);
}

function selectFromText(g) {
  const w = windowOf(g.section);
  if (!viewBox(g) && w) E.view = w.vcockpit || !isOpen(w) ? g.section : "screen";
  E.selection = [gaugeId(g)];
  showView();
  draw();
  status();
}

// The selected gauge's line, marked and in sight.
function markText(line) {
  const list = $("edit-text-lines");
  const was = list.querySelector("li.selected");
  if (was && Number(was.dataset.line) === line) return;
  if (was) was.classList.remove("selected");
  const li = line ? list.querySelector(`li[data-line="${line}"]`) : null;
  if (!li) return;
  li.classList.add("selected");
  const box = list.getBoundingClientRect(), r = li.getBoundingClientRect();
  if (r.top < box.top || r.bottom > box.bottom) list.scrollTop += r.top - box.top - box.height / 3;
}

// The line typed for the one gauge selected: taken when the reader reads it
// as that gauge's line, refused with the reason otherwise (the text stays to mend).
function lineChanged() {
  const list = selectedGauges();
  if (list.length !== 1) return;
  const typed = $("edit-line").value;
  edit(lineEdit(list[0], typed));
}

// ---- the layout aids

function arrange(op, word) {
  const made = layoutEdit(op, word);
  if (made.why) { say(made.why, true); return; }
  edit([made.op]);
}

// Where a paste goes: the window shown, else the window last chosen.
const pasteTarget = () => (E.view !== "screen" ? E.view : E.windowSection);

function copy(cut) {
  const n = copySelection(cut);
  say(n ? `${n} gauge${n > 1 ? "s" : ""} ${cut ? "cut" : "copied"}: choose a window and paste (Ctrl+V)` : "select gauges to copy");
}

function paste() {
  const to = pasteTarget();
  if (!E.clipboard || !E.clipboard.items.length) { say("nothing to paste: copy or cut gauges first", true); return; }
  if (!to || !windowOf(to)) { say("choose the window to paste into", true); return; }
  const cut = E.clipboard.cut;
  edit(pasteEdits(to), (a) => {
    E.selectAfter = a.results.map((r) => r.section + "/" + r.gauge);
    if (cut) E.clipboard = null;
  });
}

// A gauge of a module this machine does not have: a box of its size, by name.
function addPlaceholder() {
  const w = windowOf(pasteTarget());
  if (!w) { say("choose the window to add it to", true); return; }
  const made = placeholderEdit(w, $("edit-placeholder-name").value, [Number($("edit-placeholder-w").value), Number($("edit-placeholder-h").value)]);
  if (made.why) { say(made.why, true); return; }
  edit([made.op], (a) => { E.selectAfter = [a.section + "/" + a.gauge]; });
}

// The names a placeholder may take at a click: the file's placeholders and
// the XML gauges of the panel's folders.
function buildPlaceholders() {
  const xml = E.catalog && E.catalog.xml_gauges ? E.catalog.xml_gauges.map((g) => g.name) : [];
  const rows = [...placeholderNames().map((n) => [n, "placeholder in the file"]), ...xml.map((n) => [n, "XML gauge beside the panel"])];
  const known = $("edit-placeholder-names");
  const list = $("edit-placeholder-list");
  known.replaceChildren();
  list.replaceChildren();
  for (const [name, what] of rows) {
    known.appendChild(el("option", { value: name }));
    const pick = el("button", { class: "edit-placeholder-pick", title: what, "data-name": name }, name);
    pick.addEventListener("click", () => { $("edit-placeholder-name").value = name; });
    list.appendChild(pick);
  }
}

// ---- saving

function save(force) {
  return command("/api/save", { force }, () => { $("edit-conflict").classList.remove("shown"); say("saved"); });
}
// readOnly: the text already says what overwriting does.
function showConflict(text, readOnly) {
  $("edit-conflict-text").textContent = readOnly ? text
    : text + ": reload it from disk (your edits stay one undo away), or overwrite it";
  $("edit-conflict").classList.add("shown");
}

// ---- the mode

function setOn(on) {
  E.on = on;
  document.body.classList.toggle("editing", on);  // for the style sheet
  $("edit-toggle").classList.toggle("active", on);
  $("edit-toggle").setAttribute("aria-pressed", String(on));
  if (on) {
    refresh().then(loadPicker).then(buildWindowForm).then(buildPlaceholders);
  } else {
    E.gesture = null;
    showView();
    draw();
  }
}

function build() {
  const header = document.querySelector("header");
  const toggle = el("button", { id: "edit-toggle", title: "edit the panel: move, resize, add and remove gauges and windows" }, "Edit (E)");
  toggle.addEventListener("click", () => setOn(!E.on));
  header.insertBefore(toggle, $("status"));

  const bar = el("div", { id: "edit-bar", class: "edit-only" });
  bar.innerHTML = `
      <div class="row">
        <button id="edit-undo" title="Ctrl+Z">undo</button>
        <button id="edit-redo" title="Ctrl+Shift+Z">redo</button>
        <button id="edit-save" title="Ctrl+S">save</button>
        <span id="edit-state"></span>
        <label><input type="checkbox" id="edit-grid"> grid</label>
        <input type="number" id="edit-grid-step" value="10" min="1" title="the grid's step, in window units">
        <label><input type="checkbox" id="edit-snap" checked> snap to gauges</label>
        <label><input type="checkbox" id="edit-rulers"> rulers</label>
        <button id="edit-zoom-out" title="zoom out (Ctrl+wheel over the picture)">−</button>
        <span id="edit-zoom-level">fit</span>
        <button id="edit-zoom-in" title="zoom in (Ctrl+wheel over the picture)">+</button>
        <button id="edit-fit" title="the picture fits the page">fit</button>
        <span id="edit-message"></span>
      </div>
      <div class="row">
        <span id="edit-pointer"></span>
        <span id="edit-selection"></span>
        <span id="edit-numbers">x <input type="number" id="edit-x"> y <input type="number" id="edit-y">
          w <input type="number" id="edit-w" min="1"> h <input type="number" id="edit-h" min="1"></span>
      </div>
      <div class="row" id="edit-arrange">
        <span>align</span>
        <button data-arrange="align:left" title="left edges on the leftmost">left</button>
        <button data-arrange="align:centre" title="centres across">centre</button>
        <button data-arrange="align:right" title="right edges on the rightmost">right</button>
        <button data-arrange="align:top" title="top edges on the highest">top</button>
        <button data-arrange="align:middle" title="centres up and down">middle</button>
        <button data-arrange="align:bottom" title="bottom edges on the lowest">bottom</button>
        <span>distribute</span>
        <button data-arrange="distribute:horizontal" title="equal gaps left to right (3 or more)">across</button>
        <button data-arrange="distribute:vertical" title="equal gaps top to bottom (3 or more)">down</button>
        <span>same</span>
        <button data-arrange="same_size:width" title="the first selected's width">width</button>
        <button data-arrange="same_size:height" title="the first selected's height">height</button>
        <button data-arrange="same_size:both" title="the first selected's size">size</button>
        <button id="edit-copy" title="Ctrl+C">copy</button>
        <button id="edit-cut" title="Ctrl+X">cut</button>
        <button id="edit-paste" title="Ctrl+V: into the window shown, or the one chosen">paste</button>
      </div>
      <input type="text" id="edit-line" spellcheck="false" disabled
             title="the selected gauge's line: Enter takes it when the reader reads it as that gauge's line">
      <div id="edit-conflict"><span id="edit-conflict-text"></span>
        <button id="edit-reload">reload from disk</button> <button id="edit-overwrite">overwrite</button></div>`;
  header.insertAdjacentElement("afterend", bar);

  const stage = $("stage");
  const column = el("div", { id: "edit-column" });
  stage.parentNode.insertBefore(column, stage);
  column.appendChild(stage);
  column.appendChild(el("div", { id: "edit-windows", class: "edit-only" }));
  stage.appendChild(el("img", { id: "edit-window", class: "edit-hidden", alt: "one window of the panel", draggable: "false" }));
  const layer = el("svg:svg", { id: "edit-layer" });
  stage.appendChild(layer);

  const aside = document.querySelector("aside");
  const side = el("div", { class: "edit-only" });
  side.innerHTML = `
      <details open id="edit-lint"><summary>Lint: <span id="edit-lint-count"></span></summary><ul id="edit-lint-list"></ul></details>
      <details open id="edit-windows-details"><summary>Window</summary><div id="edit-window-form"></div></details>
      <details open id="edit-picker"><summary>Gauges: drag one onto a window</summary>
        <div class="row" id="edit-placeholder" title="a gauge of a module not on this machine, as a box of its size">
          <input type="text" id="edit-placeholder-name" list="edit-placeholder-names" placeholder="Module!Gauge" spellcheck="false">
          w <input type="number" id="edit-placeholder-w" value="100" min="1"> h <input type="number" id="edit-placeholder-h" value="100" min="1">
          <button id="edit-placeholder-add">add</button>
          <datalist id="edit-placeholder-names"></datalist></div>
        <div id="edit-placeholder-list"></div>
        <div id="edit-picker-list"></div></details>
      <details id="edit-text"><summary>panel.cfg</summary><ol id="edit-text-lines"></ol></details>`;
  aside.insertBefore(side, aside.firstChild);

  $("edit-undo").addEventListener("click", () => command("/api/undo", {}));
  $("edit-redo").addEventListener("click", () => command("/api/redo", {}));
  $("edit-save").addEventListener("click", () => save(false));
  $("edit-overwrite").addEventListener("click", () => save(true));
  $("edit-reload").addEventListener("click", () => command("/api/revert", {}, () => $("edit-conflict").classList.remove("shown")));
  for (const k of ["x", "y", "w", "h"]) $("edit-" + k).addEventListener("change", numbersChanged);
  $("edit-line").addEventListener("change", lineChanged);
  for (const b of document.querySelectorAll("#edit-arrange [data-arrange]"))
    b.addEventListener("click", () => arrange(...b.dataset.arrange.split(":")));
  $("edit-copy").addEventListener("click", () => copy(false));
  $("edit-cut").addEventListener("click", () => copy(true));
  $("edit-paste").addEventListener("click", paste);
  $("edit-placeholder-add").addEventListener("click", addPlaceholder);
  for (const id of ["edit-grid", "edit-grid-step", "edit-snap", "edit-rulers"]) $(id).addEventListener("change", draw);
  $("edit-zoom-in").addEventListener("click", () => zoomBy(true));
  $("edit-zoom-out").addEventListener("click", () => zoomBy(false));
  $("edit-fit").addEventListener("click", fitView);
  layer.addEventListener("wheel", (e) => {
    if (!E.on || !(e.ctrlKey || e.metaKey)) return;
    e.preventDefault();
    zoomBy(e.deltaY < 0, e);
  }, { passive: false });
  startGestures(layer);
  $("screen").addEventListener("load", placeLayer);
  new ResizeObserver(() => { placeLayer(); draw(); }).observe(stage);

  // Unsaved edits live in the server's session and survive a reload of the
  // page; leaving the page with them asks first.
  window.addEventListener("beforeunload", (e) => {
    if (E.live && E.live.edit && E.live.edit.dirty) {
      e.preventDefault();
      e.returnValue = "";
    }
  });
  onLive((live) => {
    E.live = live;
    const st = E.live.edit;
    document.body.dataset.editSerial = st ? String(st.serial) : "";
    if (!E.on) { if (st) status(); return; }
    if (st && (st.serial !== E.serial || E.live.generation !== E.generation)) {
      if (!E.refreshing) {
        E.refreshing = true;
        queue(async () => { E.refreshing = false; await refresh(); });
      }
    } else {
      status();
    }
    if (E.view !== "screen") loadWindowPicture();
  });
}

export function startEditor() {
  Object.assign(hooks, { draw, status, showView, say, edit, command, save, setOn, shownImage, viewPoint, zoom,
                         copy, paste, lineChanged });
  build();
}
