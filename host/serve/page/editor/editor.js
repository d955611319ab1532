// The panel editor of the live page (key E): select, move, resize, add and
// remove gauges and windows with the mouse while the gauges keep running;
// every change is an edit of the server's text of panel.cfg (POST /api/edit),
// undone and redone there, and written back by Save. This module puts the
// editor on the page, sends its edits in turn and draws the layer over the
// picture; the model, the gestures, the snapping and the forms are modules
// of their own.
import { $, el } from "../dom.js";
import { request, picture } from "../transport.js";
import { onLive } from "../state.js";
import { E, hooks, boxUnits, gaugeById, gaugeId, gestureBoxes, handles, band, selectedGauges, takeLayout,
         unitsOf, viewBox, viewGauges, viewWindows, windowOf, origin } from "./model.js";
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
    const ops = typeof make === "function" ? make() : make;
    if (!ops.length) return;
    const a = await request("/api/edit", ops.length === 1 ? ops[0] : ops);
    if (a.status !== 200) {
      say(a.body && a.body.error ? a.body.error : "the edit was refused (" + a.status + ")", true);
      return;
    }
    say("");
    if (after) after(a.body);
    await refresh();
  });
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
    if (after) after(a.body);
    await refresh();
  });
}

async function refresh() {
  const [layout, lint] = await Promise.all([request("/api/layout"), request("/api/lint")]);
  if (layout.status === 200) E.layout = layout.body;
  if (lint.status === 200) E.lint = lint.body;
  if (E.layout) takeLayout(E.layout);
  buildWindowsStrip();
  buildWindowForm();
  buildLint();
  buildParameterChoices();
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

// The pixels of the gauges a move or a resize holds, drawn where they go:
// the picture shown, cut to each gauge's box and carried to its new one.
function drawHeld(layer, moved) {
  const g = E.gesture;
  const holding = Boolean(g && (g.kind === "resize" || g.moved));
  document.body.classList.toggle("edit-holding", holding);
  if (!holding) return;
  const [W, H] = viewSize();
  const defs = el("svg:defs");
  layer.appendChild(defs);
  let n = 0;
  for (const [id, from] of g.starts) {
    const to = moved.get(id);
    defs.appendChild(el("svg:clipPath", { id: "edit-held-" + n },
                        el("svg:rect", { x: from[0], y: from[1], width: from[2], height: from[3] })));
    layer.appendChild(el("svg:g", { class: "edit-held", transform: `translate(${to[0]} ${to[1]}) scale(${to[2] / from[2]} ${to[3] / from[3]}) ` +
                                                                 `translate(${-from[0]} ${-from[1]})` },
                         el("svg:image", { href: shownImage().src, x: 0, y: 0, width: W, height: H, preserveAspectRatio: "none",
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
  if (!list.length) {
    info.textContent = "nothing selected: click a gauge, Shift-click or drag a band for more";
    $("edit-line").textContent = "";
    return;
  }
  if (list.length > 1) {
    info.textContent = `${list.length} gauges selected`;
    $("edit-line").textContent = "";
    return;
  }
  const g = list[0];
  const file = E.layout.file.path.split(/[\\/]/).pop();
  info.textContent = `[${g.section}] ${g.key} ${g.name} · ${file}:${g.line}` + (g.skipped ? ` · skipped: ${g.skipped}` : "");
  $("edit-line").textContent = g.text;
  const moving = gestureBoxes().get(gaugeId(g));
  const u = moving ? boxUnits(windowOf(g.section), moving) : unitsOf(g);
  ["x", "y", "w", "h"].forEach((k, i) => {
    const input = $("edit-" + k);
    if (document.activeElement !== input) input.value = u[i];
  });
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
    refresh().then(loadPicker).then(buildWindowForm);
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
        <span id="edit-message"></span>
      </div>
      <div class="row">
        <span id="edit-pointer"></span>
        <span id="edit-selection"></span>
        <span id="edit-numbers">x <input type="number" id="edit-x"> y <input type="number" id="edit-y">
          w <input type="number" id="edit-w" min="1"> h <input type="number" id="edit-h" min="1"></span>
      </div>
      <code id="edit-line"></code>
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
      <details open id="edit-picker"><summary>Gauges: drag one onto a window</summary><div id="edit-picker-list"></div></details>`;
  aside.insertBefore(side, aside.firstChild);

  $("edit-undo").addEventListener("click", () => command("/api/undo", {}));
  $("edit-redo").addEventListener("click", () => command("/api/redo", {}));
  $("edit-save").addEventListener("click", () => save(false));
  $("edit-overwrite").addEventListener("click", () => save(true));
  $("edit-reload").addEventListener("click", () => command("/api/revert", {}, () => $("edit-conflict").classList.remove("shown")));
  for (const k of ["x", "y", "w", "h"]) $("edit-" + k).addEventListener("change", numbersChanged);
  for (const id of ["edit-grid", "edit-grid-step", "edit-snap"]) $(id).addEventListener("change", draw);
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
  Object.assign(hooks, { draw, status, showView, say, edit, command, save, setOn, shownImage, viewPoint, zoom });
  build();
}
