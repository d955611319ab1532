// The editor's gestures on the layer over the picture (select, Shift-click,
// a band, move, resize by a handle) and its keys (E, arrows, Delete, Ctrl+D,
// Ctrl+Z/Y, Ctrl+S, Ctrl+C/X/V, Escape).
import { $ } from "../dom.js";
import { E, hooks, bandSelection, cursorOf, duplicateEdits, gaugeAt, gaugeById, gaugeId, handleAt,
         moveEdits, nudgeEdits, pointerText, removeEdits, resizeEdits, viewBox, windowAt, windowOf } from "./model.js";
import { boxOnGrid, resizeBox, snapMove } from "./snapping.js";
import { buildWindowForm, chooseWindow } from "./forms.js";

export const HANDLE_PX = 9;  // a resize handle, in the page's pixels
const SNAP_PX = 6;           // how near an edge or a centre snaps, in the page's pixels

function gridStep() {
  const on = $("edit-grid").checked;
  const step = Number($("edit-grid-step").value);
  return on && step > 0 ? step : 0;
}

function onDown(e) {
  if (!E.on || e.button !== 0 || !E.layout) return;
  e.preventDefault();
  e.stopPropagation();
  $("edit-layer").setPointerCapture(e.pointerId);
  const p = hooks.viewPoint(e);
  const handle = handleAt(p, HANDLE_PX / hooks.zoom());
  if (handle) {
    const g = gaugeById(E.selection[0]);
    E.gesture = { kind: "resize", id: gaugeId(g), handle: handle.name, start: viewBox(g), p0: p,
                  starts: new Map([[gaugeId(g), viewBox(g)]]), box: viewBox(g) };
    return;
  }
  const hit = gaugeAt(p);
  const w = windowAt(p);
  if (w) chooseWindow(w.section);
  if (hit) {
    const id = gaugeId(hit);
    if (e.shiftKey) {
      E.selection = E.selection.includes(id) ? E.selection.filter((x) => x !== id) : E.selection.concat([id]);
      E.gesture = null;
    } else {
      if (!E.selection.includes(id)) E.selection = [id];
      const starts = new Map(E.selection.map((s) => [s, viewBox(gaugeById(s))]).filter(([, b]) => b));
      E.gesture = { kind: "move", primary: id, p0: p, dx: 0, dy: 0, starts, moved: false };
    }
  } else {
    if (!e.shiftKey) E.selection = [];
    E.gesture = { kind: "band", p0: p, p, keep: e.shiftKey ? E.selection.slice() : [] };
  }
  hooks.draw();
  hooks.status();
}

function onMove(e) {
  if (!E.on || !E.layout) return;
  const p = hooks.viewPoint(e);
  $("edit-pointer").textContent = pointerText(p);
  const g = E.gesture;
  const zoom = hooks.zoom();
  if (!g) {
    const handle = handleAt(p, HANDLE_PX / zoom);
    $("edit-layer").style.cursor = handle ? cursorOf(handle.name) : gaugeAt(p) ? "move" : "crosshair";
    return;
  }
  if (g.kind === "move") {
    g.dx = p.x - g.p0.x;
    g.dy = p.y - g.p0.y;
    g.moved = g.moved || Math.abs(g.dx) * zoom > 2 || Math.abs(g.dy) * zoom > 2;
    if (!g.moved) { g.dx = 0; g.dy = 0; return; }
    snapMove(g, { step: gridStep(), snap: $("edit-snap").checked, reach: SNAP_PX / zoom });
  } else if (g.kind === "resize") {
    g.box = resizeBox(g, p, e.shiftKey);
    const step = gridStep();
    g.guides = { x: [], y: [] };
    if (step && e.shiftKey) g.box = boxOnGrid(windowOf(gaugeById(g.id).section), g.box, step);
  } else if (g.kind === "band") {
    g.p = p;
  }
  hooks.draw();
  hooks.status();
}

function onUp(e) {
  const g = E.gesture;
  if (!E.on || !g) return;
  E.gesture = null;
  if (g.kind === "move" && g.moved) {
    hooks.edit(moveEdits(g));
  } else if (g.kind === "resize") {
    hooks.edit(resizeEdits(g));
  } else if (g.kind === "band") {
    E.selection = bandSelection(g, hooks.zoom());
  }
  hooks.draw();
  hooks.status();
  buildWindowForm();
  e.stopPropagation();
}

// Keys typed into a field are the field's; a checkbox or a button leaves them to the editor.
function typing(t) {
  if (!t || !t.tagName) return false;
  if (t.tagName === "INPUT") return !["checkbox", "radio", "button", "submit"].includes(t.type);
  return t.tagName === "SELECT" || t.tagName === "TEXTAREA" || t.isContentEditable;
}

// The fields whose value an edit takes on Enter or leaving them: a save or an
// undo typed there takes the value first.
const VALUE_FIELDS = new Set(["edit-x", "edit-y", "edit-w", "edit-h", "edit-line"]);

function onKey(e) {
  const ctrl = e.ctrlKey || e.metaKey;
  if (typing(e.target)) {
    if (!(E.on && ctrl && VALUE_FIELDS.has(e.target.id) && /^[szy]$/i.test(e.key))) return;
    // Leaving the field takes its value (its change event queues the edit),
    // and the field then shows what the save or the undo leaves.
    e.target.blur();
  }
  if (!ctrl && !e.altKey && (e.key === "e" || e.key === "E")) {
    hooks.setOn(!E.on);
    e.preventDefault();
    return;
  }
  if (!E.on) return;
  const step = e.shiftKey ? 10 : 1;
  const arrows = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  if (arrows[e.key] && E.selection.length) {
    hooks.edit(nudgeEdits(...arrows[e.key]));
  } else if ((e.key === "Delete" || e.key === "Backspace") && E.selection.length) {
    const ids = E.selection;
    E.selection = [];
    hooks.edit(removeEdits(ids));
  } else if (ctrl && (e.key === "d" || e.key === "D")) {
    hooks.edit(duplicateEdits(), (a) => { E.selectAfter = a.results.map((r) => r.section + "/" + r.gauge); });
  } else if (ctrl && (e.key === "z" || e.key === "Z")) {
    hooks.command(e.shiftKey ? "/api/redo" : "/api/undo", {});
  } else if (ctrl && (e.key === "y" || e.key === "Y")) {
    hooks.command("/api/redo", {});
  } else if (ctrl && (e.key === "s" || e.key === "S")) {
    hooks.save(false);
  } else if (ctrl && (e.key === "c" || e.key === "C") && E.selection.length) {
    hooks.copy(false);
  } else if (ctrl && (e.key === "x" || e.key === "X") && E.selection.length) {
    hooks.copy(true);
  } else if (ctrl && (e.key === "v" || e.key === "V")) {
    hooks.paste();
  } else if (e.key === "Escape") {
    E.selection = [];
    hooks.draw();
    hooks.status();
  } else {
    return;
  }
  e.preventDefault();
}

// The gestures on the layer, and the keys on the document.
export function startGestures(layer) {
  layer.addEventListener("pointerdown", onDown);
  layer.addEventListener("pointermove", onMove);
  layer.addEventListener("pointerup", onUp);
  layer.addEventListener("pointercancel", () => { E.gesture = null; hooks.draw(); });
  document.addEventListener("keydown", onKey);
}

