// The pointer on the screen (stream.js draws it): presses, moves and
// releases go to the host as the simulator's mouse; the cursor and the
// tooltip it names are shown. Mouse, pen and touch alike; a second finger is
// ignored. In the editor's mode the pointer edits the layout instead.
import { $, tell } from "./dom.js";
import { api, beacon } from "./transport.js";
import { session } from "./state.js";
import { view } from "./stream.js";
import { showCrowdedLabels } from "./overlays.js";
import { isEditing } from "./editor/model.js";

// A pointer's place in the picture's pixels: the screen's, or on a page of
// one window alone, the window's.
function screenPoint(e) {
  const canvas = $("screen");
  const r = canvas.getBoundingClientRect();
  return { x: Math.floor((e.clientX - r.left) * canvas.width / r.width), y: Math.floor((e.clientY - r.top) * canvas.height / r.height),
           px: e.clientX - r.left, py: e.clientY - r.top };
}

// Pointer events go out in order; moves are merged while one waits.
let chain = Promise.resolve();
let waitingMove = null;
let lastPointer = { px: 0, py: 0 };
function sendPointer(action, p) {
  lastPointer = p;
  if (action === "move") {
    if (waitingMove) { waitingMove.x = p.x; waitingMove.y = p.y; return; }
    const m = { x: p.x, y: p.y };
    waitingMove = m;
    chain = chain.then(() => { if (waitingMove === m) waitingMove = null; return pointerRequest("move", m); });
    return;
  }
  waitingMove = null;
  const m = { x: p.x, y: p.y };
  chain = chain.then(() => pointerRequest(action, m));
}

async function pointerRequest(action, m) {
  try {
    const body = { x: m.x, y: m.y, action };
    if (view.window !== null) body.window = view.window;
    const a = await api("/api/pointer", body);
    showPointer(a, action);
  } catch (e) {
    tell("error: " + e.message);
  }
}

function showPointer(a, action) {
  const stage = $("stage");
  const desc = session.desc;
  // The host names the cursor; /api/panel says which CSS cursor shows it.
  const shown = desc && desc.cursors ? desc.cursors[a.cursor] : undefined;
  stage.style.cursor = shown ? (a.pressed ? shown.pressed : shown.css) : "default";
  stage.dataset.cursor = a.cursor;
  const tip = $("tooltip");
  if (a.under && a.under.tooltip && !a.pressed) {
    tip.textContent = a.under.tooltip + (a.under.tooltip_text ? " · " + a.under.tooltip_text : "") + "  (" + a.under.gauge + ")";
    tip.style.left = (lastPointer.px + 14) + "px";
    tip.style.top = (lastPointer.py + 18) + "px";
    tip.style.display = "block";
  } else {
    tip.style.display = "none";
  }
  tip.dataset.tooltip = a.under && a.under.tooltip ? String(a.under.tooltip) : "";
  if (action !== "move" || a.actions.length) {
    tell(a.actions.length ? a.actions.map((x) => x.text).join("\n") : (action === "press" ? "nothing happens" : ""));
  }
}

// A press must not outlive the page: the host would go on repeating it.
let pressedNow = false;
function releaseOnLeaving() {
  if (!pressedNow) return;
  pressedNow = false;
  beacon("/api/pointer", view.window !== null ? { x: -1, y: -1, action: "release", window: view.window }
                                              : { x: -1, y: -1, action: "release" });
}

export function startScreen() {
  const stage = $("stage");
  stage.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 || !e.isPrimary || isEditing()) return;
    stage.setPointerCapture(e.pointerId);
    e.preventDefault();
    sendPointer("press", screenPoint(e));
  });
  stage.addEventListener("pointermove", (e) => {
    if (isEditing() || !e.isPrimary) return;
    const p = screenPoint(e);
    showCrowdedLabels(p);
    sendPointer("move", p);
  });
  stage.addEventListener("pointerup", (e) => { if (e.button === 0 && e.isPrimary && !isEditing()) sendPointer("release", screenPoint(e)); });
  stage.addEventListener("pointercancel", (e) => { if (e.isPrimary && !isEditing()) sendPointer("release", screenPoint(e)); });
  stage.addEventListener("pointerleave", () => { $("tooltip").style.display = "none"; });
  stage.addEventListener("pointerdown", (e) => { if (e.isPrimary) pressedNow = !isEditing(); });
  stage.addEventListener("pointerup", (e) => { if (e.isPrimary) pressedNow = false; });
  window.addEventListener("blur", releaseOnLeaving);
  window.addEventListener("pagehide", releaseOnLeaving);
}
