"use strict";
/* global view */  // stream.js: the picture and the stream it follows
const $ = (id) => document.getElementById(id);
const SVG = "http://www.w3.org/2000/svg";

let desc = null;          // GET /api/panel: what changes with a load
let live = null;          // GET /api/live: what changes as the panel runs
let revision = 0, generation = 0;
let elementState = null;  // GET /api/state, for the element boxes
const editing = new Set();  // inputs the user is working on: not overwritten

// One request to the server's API (a POST of `body` as JSON where one is
// given): its status and its JSON answer (null where it gave none). The
// editor (editor.js) asks through it too.
async function request(path, body) {
  const options = { cache: "no-store" };
  if (body !== undefined) {
    options.method = "POST";
    options.headers = { "Content-Type": "application/json" };
    options.body = JSON.stringify(body);
  }
  const res = await fetch(path, options);
  let answer = null;
  try { answer = await res.json(); } catch { answer = null; }
  return { status: res.status, ok: res.ok, statusText: res.statusText, body: answer };
}

// The answer of a request that must succeed; an error with the server's reason otherwise.
async function api(path, body) {
  const a = await request(path, body);
  if (a.ok && a.body === null) throw new Error(`the answer to ${path} is not JSON`);
  if (!a.ok) throw new Error((a.body && a.body.error) || a.statusText || `status ${a.status}`);
  return a.body;
}

function post(path, body) {
  return api(path, body).catch((e) => { $("last-actions").textContent = "error: " + e.message; });
}

// A control the user changed shows what they chose until the server's state
// has caught up with it (an answer of an older revision may still arrive).
const heldUntil = new Map();
function control(inputs, path, body) {
  inputs = [].concat(inputs);
  for (const input of inputs) heldUntil.set(input, Infinity);
  api(path, body).then((a) => { for (const input of inputs) heldUntil.set(input, a.revision); },
                       (e) => {
                         for (const input of inputs) heldUntil.delete(input);
                         $("last-actions").textContent = "error: " + e.message;
                       });
}

// ---- the screen (stream.js draws it)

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
    $("last-actions").textContent = "error: " + e.message;
  }
}

function showPointer(a, action) {
  const stage = $("stage");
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
    $("last-actions").textContent = a.actions.length
      ? a.actions.map((x) => x.text).join("\n") : (action === "press" ? "nothing happens" : "");
  }
}

// Mouse, pen and touch alike; a second finger is ignored.
const stage = $("stage");
// In the editor's mode (editor.js) the pointer edits the layout instead.
const inEditMode = () => document.body.classList.contains("editing");
stage.addEventListener("pointerdown", (e) => {
  if (e.button !== 0 || !e.isPrimary || inEditMode()) return;
  stage.setPointerCapture(e.pointerId);
  e.preventDefault();
  sendPointer("press", screenPoint(e));
});
stage.addEventListener("pointermove", (e) => {
  if (inEditMode() || !e.isPrimary) return;
  const p = screenPoint(e);
  showCrowdedLabels(p);
  sendPointer("move", p);
});
stage.addEventListener("pointerup", (e) => { if (e.button === 0 && e.isPrimary && !inEditMode()) sendPointer("release", screenPoint(e)); });
stage.addEventListener("pointercancel", (e) => { if (e.isPrimary && !inEditMode()) sendPointer("release", screenPoint(e)); });
stage.addEventListener("pointerleave", () => { $("tooltip").style.display = "none"; });
// A press must not outlive the page: the host would go on repeating it.
let pressedNow = false;
stage.addEventListener("pointerdown", (e) => { if (e.isPrimary) pressedNow = !inEditMode(); });
stage.addEventListener("pointerup", (e) => { if (e.isPrimary) pressedNow = false; });
function releaseOnLeaving() {
  if (!pressedNow) return;
  pressedNow = false;
  const body = JSON.stringify(view.window !== null ? { x: -1, y: -1, action: "release", window: view.window }
                                                  : { x: -1, y: -1, action: "release" });
  navigator.sendBeacon("/api/pointer", new Blob([body], { type: "application/json" }));
}
window.addEventListener("blur", releaseOnLeaving);
window.addEventListener("pagehide", releaseOnLeaving);

// ---- overlays

function el(name, attrs, text) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

function gaugeMap(g) {
  const sx = g.box[2] / g.native[0], sy = g.box[3] / g.native[1];
  return { x: (x) => g.box[0] + x * sx, y: (y) => g.box[1] + y * sy, w: (w) => w * sx, h: (h) => h * sy };
}

// Labels stand beside their box where there is room, never over another label;
// one that finds no room shows while the pointer is over its box.
const LABEL_HEIGHT = 11, LABEL_CHAR_WIDTH = 6.6;  // the overlay's font, in screen pixels
let placedLabels = [], crowdedLabels = [];
function overlaps(a, b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
function addLabel(group, cls, text, x, y, w, h) {
  const width = text.length * LABEL_CHAR_WIDTH + 2;
  // Below the box, above it, to its right, inside its top left corner.
  const spots = [[x, y + h + LABEL_HEIGHT], [x, y - 2], [x + w + 2, y + LABEL_HEIGHT], [x + 2, y + LABEL_HEIGHT]];
  for (const [lx, ly] of spots) {
    const r = { x0: lx, y0: ly - LABEL_HEIGHT, x1: lx + width, y1: ly + 2 };
    if (placedLabels.some((p) => overlaps(p, r))) continue;
    placedLabels.push(r);
    group.appendChild(el("text", { class: cls, x: lx, y: ly }, text));
    return;
  }
  const t = el("text", { class: cls + " crowded", x: spots[0][0], y: spots[0][1] }, text);
  crowdedLabels.push({ text: t, box: { x0: x, y0: y, x1: x + w, y1: y + h } });
  group.appendChild(t);
}
function showCrowdedLabels(p) {
  for (const c of crowdedLabels) {
    const over = p.x >= c.box.x0 && p.x < c.box.x1 && p.y >= c.box.y0 && p.y < c.box.y1;
    c.text.classList.toggle("near", over);
  }
}

function drawOverlay() {
  const svg = $("overlay");
  const wanted = $("ov-mouse").checked || $("ov-needles").checked || $("ov-elements").checked;
  if (!wanted && !svg.firstChild) return;  // nothing drawn, nothing to draw
  svg.replaceChildren();
  placedLabels = [];
  crowdedLabels = [];
  if (!desc || !desc.screen || view.alone) return;
  svg.setAttribute("viewBox", `0 0 ${desc.screen.width} ${desc.screen.height}`);
  const showMouse = $("ov-mouse").checked, showNeedles = $("ov-needles").checked, showElements = $("ov-elements").checked;
  if (!showMouse && !showNeedles && !showElements) return;
  const openWindows = new Set((live && live.windows || []).filter((w) => w.visible).map((w) => w.number));
  // What a window shows is cut where a later open window lies over it.
  const defs = el("defs", {});
  svg.appendChild(defs);
  const clipOf = new Map();
  desc.windows.forEach((w, i) => {
    const over = desc.windows.slice(i + 1).filter((o) => openWindows.has(o.number));
    if (!over.length) return;
    let d = `M0,0H${desc.screen.width}V${desc.screen.height}H0Z`;
    for (const o of over) d += `M${o.box[0]},${o.box[1]}h${o.box[2]}v${o.box[3]}h${-o.box[2]}Z`;
    const clip = el("clipPath", { id: "under-" + w.number });
    clip.appendChild(el("path", { d, "clip-rule": "evenodd" }));
    defs.appendChild(clip);
    clipOf.set(w.number, "url(#under-" + w.number + ")");
  });
  desc.gauges.forEach((g, gi) => {
    const m = gaugeMap(g);
    const group = el("g", { class: "gauge", "data-gauge": g.name, "data-window": g.window });
    if (clipOf.has(g.window)) group.setAttribute("clip-path", clipOf.get(g.window));
    if (!openWindows.has(g.window)) group.classList.add("closed-window");
    if (showMouse) {
      g.regions.forEach((r, ri) => {
        if (ri === 0 && !r.tooltip) return;
        const rect = el("rect", { class: "mouse-region", x: m.x(r.box[0]), y: m.y(r.box[1]), width: m.w(r.box[2]), height: m.h(r.box[3]) });
        rect.appendChild(el("title", {}, `${g.name} region ${ri}: tooltip ${r.tooltip || "none"}${r.tooltip_text ? " (" + r.tooltip_text + ")" : ""}`));
        group.appendChild(rect);
        if (r.tooltip) addLabel(group, "mouse-region-label", "tip " + r.tooltip, m.x(r.box[0]), m.y(r.box[1]), m.w(r.box[2]), m.h(r.box[3]));
      });
      g.children.forEach((c, ci) => {
        const b = c.active;
        const clipped = b[2] !== c.box[2] || b[3] !== c.box[3];
        const what = c.event !== null ? `event ${c.event}${c.event_name ? " " + c.event_name : ""}` : (c.function ? "mouse function" : "nothing");
        const rect = el("rect", { class: "mouse-child" + (clipped ? " clipped" : ""), "data-child": ci,
                                  x: m.x(b[0]), y: m.y(b[1]), width: m.w(b[2]), height: m.h(b[3]) });
        const tip = g.regions[c.region] ? g.regions[c.region].tooltip : 0;
        rect.appendChild(el("title", {}, `${g.name} child ${ci}: cursor ${c.cursor}, tooltip ${tip || "none"}, ${what}, flags ${c.flags.join(" ") || "none"}` +
                                          (clipped ? " (cut to its region)" : "")));
        group.appendChild(rect);
        addLabel(group, "mouse-child-label", `${c.cursor} ${c.event !== null ? c.event : (c.function ? "fn" : "")}`,
                 m.x(b[0]), m.y(b[1]), m.w(b[2]), m.h(b[3]));
      });
    }
    if (showNeedles) {
      for (const n of g.needles) {
        const px = m.x(n.pivot[0]), py = m.y(n.pivot[1]);
        for (const p of n.points) {
          group.appendChild(el("line", { class: "needle-ray", x1: px, y1: py, x2: m.x(p.x), y2: m.y(p.y) }));
          group.appendChild(el("circle", { class: "needle-point", cx: m.x(p.x), cy: m.y(p.y), r: 3 }));
          addLabel(group, "needle-label", String(p.value), m.x(p.x) - 3, m.y(p.y) - 3, 6, 6);
        }
        group.appendChild(el("circle", { class: "needle-pivot", cx: px, cy: py, r: 4 }));
      }
    }
    if (showElements) {
      const states = elementState && elementState.gauges[gi] ? elementState.gauges[gi].elements : [];
      for (const e of g.elements) {
        const s = states[e.index];
        const off = s && s.offset ? s.offset : [0, 0];
        const rect = el("rect", { class: "element-box" + (s && !s.drawn ? " hidden-element" : ""),
                                  x: m.x(e.box[0] + off[0]), y: m.y(e.box[1] + off[1]), width: m.w(e.box[2]), height: m.h(e.box[3]) });
        rect.appendChild(el("title", {}, `${g.name} ${e.ref}`));
        group.appendChild(rect);
        if (e.index > 0) addLabel(group, "element-label", e.ref, m.x(e.box[0] + off[0]), m.y(e.box[1] + off[1]), m.w(e.box[2]), m.h(e.box[3]));
      }
    }
    svg.appendChild(group);
  });
}
for (const id of ["ov-mouse", "ov-needles", "ov-elements"]) $(id).addEventListener("change", async () => {
  if ($("ov-elements").checked) elementState = await api("/api/state").catch(() => null);
  drawOverlay();
});

// ---- the side panel

function keepWhileEditing(input) {
  input.addEventListener("focus", () => editing.add(input));
  input.addEventListener("blur", () => editing.delete(input));
  input.addEventListener("pointerdown", () => editing.add(input));
  input.addEventListener("pointerup", () => { if (document.activeElement !== input) editing.delete(input); });
}

function buildSide() {
  $("panel-path").textContent = desc.panel;
  document.title = "gaugehost preview: " + desc.panel;
  // Each window by its section: two windows may share one ident.
  const windows = $("windows");
  windows.replaceChildren();
  for (const w of desc.windows || []) {
    const row = document.createElement("div");
    row.className = "row";
    row.innerHTML = `<label><input type="checkbox" id="win-${w.number}"> ${escapeHtml(w.section)} ${escapeHtml(w.title || "(no title)")}, ident ${w.ident}${w.main ? " (main panel)" : ""}</label>` +
      `<a class="alone-link" href="/?window=${w.number}" target="_blank" title="this window alone, for a tablet or another screen">alone</a>`;
    windows.appendChild(row);
    const box = $("win-" + w.number);
    box.addEventListener("change", (e) => control(box, "/api/window", { window: w.number, open: e.target.checked }));
  }
  const screenSize = $("screen-size");
  if (!editing.has(screenSize)) screenSize.value = desc.screen.given ? `${desc.screen.width}x${desc.screen.height}` : "";
  const vars = $("variables");
  vars.replaceChildren();
  for (const v of desc.variables || []) {
    const box = document.createElement("div");
    box.className = "var";
    const readers = v.read_by.length ? "read by " + v.read_by.join(", ") : "";
    box.innerHTML = `<div class="name" title="${escapeHtml(v.meaning + (readers ? "; " + readers : ""))}">${escapeHtml(v.name)} <small>${v.token}${v.unit ? ", " + escapeHtml(v.unit) : ""}</small></div>` +
      `<input type="range" id="var-${v.token}" min="${v.low}" max="${v.high}" step="${v.step || "any"}">` +
      `<input type="number" id="var-${v.token}-num" step="${v.step || "any"}">`;
    vars.appendChild(box);
    addReleaseButton(box, v);
    const range = $("var-" + v.token), num = $("var-" + v.token + "-num");
    keepWhileEditing(range);
    keepWhileEditing(num);
    // One request at a time per variable; the newest value waits for it.
    let sending = false, waiting = null;
    const send = (value) => {
      if (sending) { waiting = value; return; }
      sending = true;
      heldUntil.set(range, Infinity);
      heldUntil.set(num, Infinity);
      api("/api/set", { token: v.token, value }).then((a) => {
        sending = false;
        if (waiting !== null) { const next = waiting; waiting = null; send(next); return; }
        heldUntil.set(range, a.revision);
        heldUntil.set(num, a.revision);
      }, (e) => {
        sending = false;
        waiting = null;
        heldUntil.delete(range);
        heldUntil.delete(num);
        $("last-actions").textContent = "error: " + e.message;
      });
    };
    range.addEventListener("input", () => { num.value = range.value; send(Number(range.value)); });
    num.addEventListener("change", () => { if (num.value !== "") send(Number(num.value)); });
  }
  const fails = $("failures");
  fails.replaceChildren();
  const ordered = (desc.failures || []).slice().sort((a, b) => (b.acts_on.length > 0) - (a.acts_on.length > 0));
  for (const f of ordered) {
    const row = document.createElement("div");
    row.className = "row fail" + (f.acts_on.length ? " used" : "");
    row.innerHTML = `<label title="${escapeHtml(f.acts_on.length ? "acts on " + f.acts_on.join(", ") : "no placed element names it")}"><input type="checkbox" id="fail-${f.key}"> ${f.key} ${escapeHtml(f.name)}${f.acts_on.length ? " (" + f.acts_on.length + ")" : ""}</label>`;
    fails.appendChild(row);
    $("fail-" + f.key).addEventListener("change", (e) => control(e.target, "/api/fail", { key: f.key, on: e.target.checked }));
  }
  const sel = $("selection");
  sel.replaceChildren();
  for (const s of desc.selections || []) sel.appendChild(new Option(s === 0 ? "none" : String(s), String(s)));
  const ev = $("event-id");
  ev.replaceChildren();
  for (const e of desc.events || []) ev.appendChild(new Option(`${e.id} ${e.name}`, String(e.id)));
}

function escapeHtml(s) {
  return String(s).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
}

function setValue(input, value) {
  if (!input || editing.has(input)) return;
  if (heldUntil.has(input)) {
    if (live.revision < heldUntil.get(input)) return;
    heldUntil.delete(input);
  }
  if (input.type === "checkbox") input.checked = Boolean(value);
  else if (String(input.value) !== String(value)) input.value = value;
}

// Text and attributes are written only when they change: each write makes the
// browser lay the side panel out again, each time it is shown.
function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

function updateSide() {
  setText($("status"), `frame ${live.frame} · update ${live.updates}${live.paused ? " · paused" : ""}` +
    (live.speed !== 1 ? ` · ${live.speed}×` : ""));
  // The messages fold to a count, so that a file with many warnings keeps the panel in
  // view; one that stops the load opens by itself.
  const messages = $("messages");
  const warnings = live.messages.filter((m) => / warning: /.test(m)).length;
  const others = live.messages.length - warnings;
  setText($("messages-count"), [others ? `${others} message${others === 1 ? "" : "s"}` : "",
                                 warnings ? `${warnings} warning${warnings === 1 ? "" : "s"}` : ""]
    .filter(Boolean).join(", ") + " of the panel file");
  const text = live.messages.join("\n");
  if ($("messages-list").textContent !== text) {
    $("messages-list").textContent = text;
    messages.open = !live.loaded || others > 0;
  }
  messages.classList.toggle("shown", live.messages.length > 0);
  setValue($("pause"), live.paused);
  setValue($("night"), live.night);
  setValue($("speed"), String(live.speed));
  if (!live.loaded) return;
  setValue($("lights"), live.variables[String(desc.panel_lights_token)] !== 0);
  setValue($("selection"), String(live.selection));
  for (const w of live.windows) setValue($("win-" + w.number), w.visible);
  for (const [token, value] of Object.entries(live.variables)) {
    setValue($("var-" + token), value);
    setValue($("var-" + token + "-num"), value);
  }
  updatePinned();
  const failed = new Set(live.failures);
  for (const f of desc.failures || []) setValue($("fail-" + f.key), failed.has(f.key));
  // The event log only when it has grown: rebuilding it every update keeps
  // the browser busy laying out the side panel.
  const list = $("events");
  const newest = live.events.length ? live.events[0].number : 0;
  if (list.dataset.newest === String(newest)) return;
  list.dataset.newest = String(newest);
  list.replaceChildren();
  for (const e of live.events) {
    const li = document.createElement("li");
    li.textContent = `#${e.number} ${e.id} ${e.value}: ${e.effect}`;
    list.appendChild(li);
  }
}

// The simulator's screen: WxH in pixels, or empty for the main panel's size.
keepWhileEditing($("screen-size"));
$("screen-size").addEventListener("change", (e) => {
  const text = e.target.value.trim();
  const m = /^(\d+)\s*[xX×]\s*(\d+)$/.exec(text);
  if (text !== "" && !m) { $("last-actions").textContent = "the screen is WIDTHxHEIGHT, e.g. 1920x1080"; return; }
  post("/api/screen", m ? { width: Number(m[1]), height: Number(m[2]) } : { width: 0, height: 0 });
});
$("pause").addEventListener("change", (e) => control(e.target, "/api/pause", { on: e.target.checked }));
$("step").addEventListener("click", () => post("/api/step", { updates: 1 }));
$("speed").addEventListener("change", (e) => control(e.target, "/api/speed", { factor: Number(e.target.value) }));
$("night").addEventListener("change", (e) => control(e.target, "/api/night", { on: e.target.checked }));
$("lights").addEventListener("change", (e) =>
  control(e.target, "/api/set", { token: desc.panel_lights_token, value: e.target.checked ? 1 : 0 }));
$("selection").addEventListener("change", (e) => control(e.target, "/api/select", { seq: Number(e.target.value) }));
$("event-send").addEventListener("click", () =>
  post("/api/event", { id: Number($("event-id").value), value: Number($("event-value").value) || 0 }));

// ---- pinned variables: a value set here is held until released

function addReleaseButton(box, v) {
  const button = document.createElement("button");
  button.className = "release";
  button.id = "var-" + v.token + "-release";
  button.textContent = "held: release";
  button.title = "let the aircraft model drive " + v.name + " again";
  button.hidden = true;
  button.addEventListener("click", () => post("/api/release", { token: v.token }));
  box.appendChild(button);
}

function updatePinned() {
  const held = new Set(live.held || []), replayed = new Set(live.replayed || []);
  for (const v of desc.variables || []) {
    const button = $("var-" + v.token + "-release");
    if (button && button.hidden !== !held.has(v.token)) button.hidden = !held.has(v.token);
    const range = $("var-" + v.token);
    const title = replayed.has(v.token) ? "driven by the replayed flight" : "";
    if (range && range.title !== title) range.title = title;
  }
}

// ---- recording a session as a scenario

function buildMarkGauges() {
  const list = $("mark-gauges");
  const chosen = new Set([...list.selectedOptions].map((o) => o.value));
  list.replaceChildren();
  const seen = new Map();
  for (const g of desc.gauges || []) {
    const nth = (seen.get(g.name) || 0) + 1;
    seen.set(g.name, nth);
    const ref = nth > 1 ? `${g.name}#${nth}` : g.name;
    const option = new Option(ref, ref);
    option.selected = chosen.has(ref);
    list.appendChild(option);
  }
}

function updateRecording() {
  const r = live.recording;
  if (!r) return;
  const button = $("record");
  setText(button, r.on ? "■ Stop" : "● Record");
  button.classList.toggle("on", r.on);
  button.dataset.on = String(r.on);
  $("mark").disabled = !r.on;
  $("recording-link").hidden = !r.kept;
  setText($("record-status"), r.kept
    ? `${r.on ? "recording: " : "recorded: "}${r.actions} actions, ${r.updates} updates, ${r.marks} marks`
    : "");
}

$("record").addEventListener("click", () => {
  const on = $("record").dataset.on !== "true";
  post("/api/record", { on });
});
$("mark").addEventListener("click", () => {
  const gauges = [...$("mark-gauges").selectedOptions].map((o) => o.value);
  const tolerance = Number($("mark-tolerance").value);
  post("/api/mark", { gauges, tolerance: Number.isFinite(tolerance) && tolerance >= 0 ? tolerance : 0.5 });
});

// ---- a replayed flight: play, pause, speed and seek

let seeking = false, seekWaiting = null;
function seekTo(seconds) {
  if (seeking) { seekWaiting = seconds; return; }
  seeking = true;
  api("/api/seek", { seconds }).catch((e) => { $("last-actions").textContent = "error: " + e.message; })
    .finally(() => {
      seeking = false;
      if (seekWaiting !== null) { const next = seekWaiting; seekWaiting = null; seekTo(next); }
    });
}

function updateFlight() {
  const r = live.replay;
  $("flight-box").hidden = !r;
  if (!r) return;
  const bar = $("flight-seek");
  bar.max = String(r.duration);
  bar.step = String(1 / 18);
  setValue(bar, Math.min(r.seconds, r.duration));
  $("flight-time").textContent = `${r.seconds.toFixed(1)} s of ${r.duration.toFixed(1)} s · ${r.file}`;
  $("flight-play").textContent = live.paused ? "play" : "pause";
  setValue($("flight-speed"), String(live.speed));
}

keepWhileEditing($("flight-seek"));
$("flight-seek").addEventListener("input", (e) => seekTo(Number(e.target.value)));
$("flight-play").addEventListener("click", () => post("/api/pause", { on: !live.paused }));
$("flight-speed").addEventListener("change", (e) => control(e.target, "/api/speed", { factor: Number(e.target.value) }));

// ---- following the server

// The newest state from the stream, taken in turn: one that comes while the
// last is still being taken waits, and only the newest of those is taken.
let liveWaiting = null, liveBusy = false;
async function showLive(next) {
  liveWaiting = next;
  if (liveBusy) return;
  liveBusy = true;
  while (liveWaiting) {
    const state = liveWaiting;
    liveWaiting = null;
    try {
      live = state;
      revision = live.revision;
      if (live.generation !== generation) await loadPanel();
      // For the editor (editor.js): what the server shows now.
      window.dispatchEvent(new CustomEvent("preview-live", { detail: { live, desc } }));
      showSideSoon();
    } catch {
      $("offline").classList.add("shown");
    }
  }
  liveBusy = false;
}

// The side panel is read, not watched: it shows the newest state at most
// five times a second, each time just after the browser has put a picture on
// the screen, so that laying it out (many milliseconds for its inputs) does
// not stand between a frame on the stream and the screen.
const SIDE_PANEL_INTERVAL_MS = 200;
let sideShownAt = -Infinity, sideWaiting = false, sideBusy = false;
function showSideSoon() {
  if (sideWaiting) return;
  sideWaiting = true;
  const wait = Math.max(0, sideShownAt + SIDE_PANEL_INTERVAL_MS - performance.now());
  setTimeout(() => requestAnimationFrame(() => setTimeout(showSide)), wait);
}
async function showSide() {
  if (sideBusy) { setTimeout(showSide, SIDE_PANEL_INTERVAL_MS / 4); return; }
  sideWaiting = false;
  sideBusy = true;
  sideShownAt = performance.now();
  try {
    updateSide();
    showMissingWindow();
    updateRecording();
    updateFlight();
    if ($("ov-elements").checked) elementState = await api("/api/state").catch(() => elementState);
    drawOverlay();
    document.body.dataset.revision = String(revision);
  } catch {
    $("offline").classList.add("shown");
  }
  sideBusy = false;
}

// A window that the panel does not have (now), or a window= that is no
// number: said on the page.
function showMissingWindow() {
  if (view.windowText === null || !desc || !desc.windows) return;
  if (view.window !== null && desc.windows.some((w) => w.number === view.window)) return;
  const label = (n) => "[Window" + String(n).padStart(2, "0") + "]";
  const messages = $("messages");
  $("messages-count").textContent = "no such window";
  $("messages-list").textContent = (view.window === null ? `window=${view.windowText} is not a window's number`
                                                         : `the panel has no ${label(view.windowText)}`) +
    ": its windows are " + desc.windows.map((w) => label(w.number) + " " + (w.title || "")).join(", ") +
    " (/?window=NN)";
  messages.open = true;
  messages.classList.add("shown");
}

async function loadPanel() {
  desc = await api("/api/panel");
  generation = desc.generation;
  if (desc.screen) {
    buildSide();
    buildMarkGauges();
  }
  document.body.dataset.generation = String(generation);
  showMissingWindow();
}

loadPanel().catch(() => $("offline").classList.add("shown")).finally(() => {
  if (view.windowText !== null && view.window === null) return;
  view.follow({
    live: showLive,
    online: (on, refused) => {
      $("offline").classList.toggle("shown", !on && !refused);
      if (refused) loadPanel().catch(() => {});  // why: a window that went, say
    },
  });
});
