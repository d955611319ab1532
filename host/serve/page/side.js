// The side panel: the run controls, recording, a replayed flight, the
// overlays' switches, the windows, the variables the gauges read, failures
// and the event log. Built anew with each load of the panel; shown from the
// newest live state at most five times a second.
import { $, el, setText, escapeHtml, tell, post } from "./dom.js";
import { api } from "./transport.js";
import { session } from "./state.js";
import { view } from "./stream.js";
import { drawOverlay, readElementState } from "./overlays.js";
import { parseScreenSize, windowLabel } from "./units.js";
import { windowAddress, windowDigits } from "./devices.js";
import { qrSvg } from "./qr.js";

const editing = new Set();  // inputs the user is working on: not overwritten

// A control the user changed shows what they chose until the server's state
// has caught up with it (an answer of an older revision may still arrive).
const heldUntil = new Map();
function control(inputs, path, body) {
  inputs = [].concat(inputs);
  for (const input of inputs) heldUntil.set(input, Infinity);
  api(path, body).then((a) => { for (const input of inputs) heldUntil.set(input, a.revision); },
                       (e) => {
                         for (const input of inputs) heldUntil.delete(input);
                         tell("error: " + e.message);
                       });
}

function keepWhileEditing(input) {
  input.addEventListener("focus", () => editing.add(input));
  input.addEventListener("blur", () => editing.delete(input));
  input.addEventListener("pointerdown", () => editing.add(input));
  input.addEventListener("pointerup", () => { if (document.activeElement !== input) editing.delete(input); });
}

function setValue(input, value) {
  if (!input || editing.has(input)) return;
  if (heldUntil.has(input)) {
    if (session.live.revision < heldUntil.get(input)) return;
    heldUntil.delete(input);
  }
  if (input.type === "checkbox") input.checked = Boolean(value);
  else if (String(input.value) !== String(value)) input.value = value;
}

// ---- built with each load

// Where other devices reach the server (GET /api/devices, told only to this
// machine's page): asked once, before the side panel is first built.
const devices = { answer: null, asked: null };
function askDevices() {
  devices.asked ??= api("/api/devices").then((a) => { devices.answer = a; }, () => { devices.answer = null; })
    .then(() => {
      const note = $("devices-note");
      const a = devices.answer;
      note.textContent = !a ? "" : a.reachable ? "Each window's tablet link opens it on another device on the network (the QR code too)."
                                                : "Other devices cannot reach this server: " + a.why + ".";
      if (session.desc && session.desc.screen) buildSide();
    });
}

function buildSide() {
  const desc = session.desc;
  $("panel-path").textContent = desc.panel;
  document.title = "gaugehost preview: " + desc.panel;
  // Each window by its section: two windows may share one ident.
  const windows = $("windows");
  windows.replaceChildren();
  for (const w of desc.windows || []) {
    const row = document.createElement("div");
    row.className = "row";
    row.innerHTML = `<label><input type="checkbox" id="win-${w.number}"> ${escapeHtml(w.section)} ${escapeHtml(w.title || "(no title)")}, ident ${w.ident}${w.main ? " (main panel)" : ""}</label>` +
      `<a class="alone-link" href="?window=${w.number}" target="_blank" title="this window alone, for a tablet or another screen">alone</a>`;
    const address = windowAddress(devices.answer, windowDigits(w.number));
    if (address) {
      const tablet = el("details", { class: "device" });
      tablet.innerHTML = `<summary title="this window's address for another device on the network, and its QR code">tablet</summary>` +
        `<a class="device-link" href="${escapeHtml(address)}" target="_blank">${escapeHtml(address)}</a>` + qrSvg(address, 3);
      row.appendChild(tablet);
    }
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
        tell("error: " + e.message);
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

// ---- pinned variables: a value set here is held until released

function addReleaseButton(box, v) {
  const button = el("button", { class: "release", id: "var-" + v.token + "-release", title: "let the aircraft model drive " + v.name + " again", hidden: true },
                    "held: release");
  button.addEventListener("click", () => post("/api/release", { token: v.token }));
  box.appendChild(button);
}

function updatePinned() {
  const { desc, live } = session;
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
  for (const g of session.desc.gauges || []) {
    const nth = (seen.get(g.name) || 0) + 1;
    seen.set(g.name, nth);
    const ref = nth > 1 ? `${g.name}#${nth}` : g.name;
    const option = new Option(ref, ref);
    option.selected = chosen.has(ref);
    list.appendChild(option);
  }
}

function updateRecording() {
  const r = session.live.recording;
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

// ---- a replayed flight: play, pause, speed and seek

let seeking = false, seekWaiting = null;
function seekTo(seconds) {
  if (seeking) { seekWaiting = seconds; return; }
  seeking = true;
  api("/api/seek", { seconds }).catch((e) => { tell("error: " + e.message); })
    .finally(() => {
      seeking = false;
      if (seekWaiting !== null) { const next = seekWaiting; seekWaiting = null; seekTo(next); }
    });
}

function updateFlight() {
  const { desc, live } = session;
  const r = live.replay;
  $("flight-box").hidden = !r;
  if (!r) return;
  const bar = $("flight-seek");
  bar.max = String(r.duration);
  bar.step = String(1 / desc.updates_per_second);  // one update
  setValue(bar, Math.min(r.seconds, r.duration));
  $("flight-time").textContent = `${r.seconds.toFixed(1)} s of ${r.duration.toFixed(1)} s · ${r.file}`;
  $("flight-play").textContent = live.paused ? "play" : "pause";
  setValue($("flight-speed"), String(live.speed));
}

// ---- a linked simulator: how the link stands and the aircraft's title

function updateLink() {
  const k = session.live.link;
  $("link-box").hidden = !k;
  if (!k) return;
  let state = k.state;
  if (k.state === "live") state = `live · ${k.data_per_second} data a second · ${k.address}`;
  else if (k.state === "lost") state = `lost since ${new Date(k.lost_since * 1000).toLocaleTimeString()} · ` +
    `${k.address}${k.problem ? ": " + k.problem : ""}`;
  else state = `connecting to ${k.address}…`;
  setText($("link-state"), state);
  setText($("link-title"), k.title ? `aircraft: ${k.title}` : "");
  $("link-box").dataset.state = k.state;
}

// ---- the newest state

function updateSide() {
  const { desc, live } = session;
  setText($("status"), `frame ${live.frame} · update ${live.updates}${live.paused ? " · paused" : ""}` +
    (live.speed !== 1 ? ` · ${live.speed}×` : ""));
  // The messages fold to a count, so that a file with many warnings keeps the panel in
  // view; one that stops the load opens by itself.
  const messages = $("messages");
  const { count, warnings, serial } = live.messages;
  const others = count - warnings;
  setText($("messages-count"), [others ? `${others} message${others === 1 ? "" : "s"}` : "",
                                 warnings ? `${warnings} warning${warnings === 1 ? "" : "s"}` : ""]
    .filter(Boolean).join(", ") + " of the panel file");
  if (messages.dataset.serial !== String(serial)) {
    messages.dataset.serial = String(serial);
    showMessages(!live.loaded || others > 0);
  }
  messages.classList.toggle("shown", count > 0);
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
  for (const e of live.events) list.appendChild(el("li", {}, `#${e.number} ${e.id} ${e.value}: ${e.effect}`));
}

// The list of messages, asked for when it changed (the live state counts
// them); the newest asked for wins.
let messagesAsked = 0;
async function showMessages(open) {
  const asked = ++messagesAsked;
  let text;
  try {
    text = (await api("/api/messages")).messages.join("\n");
  } catch {
    $("messages").dataset.serial = "";  // asked again with the next state
    return;
  }
  if (asked !== messagesAsked) return;
  if ($("messages-list").textContent !== text) {
    $("messages-list").textContent = text;
    $("messages").open = open;
  }
}

// A window that the panel does not have (now), or a window= that is no
// number: said on the page.
export function showMissingWindow() {
  const desc = session.desc;
  if (view.windowText === null || !desc || !desc.windows) return;
  if (view.window !== null && desc.windows.some((w) => w.number === view.window)) return;
  const messages = $("messages");
  // A section that no unbroken run of titles reaches is there, but the simulator does not create it.
  const uncreated = (desc.not_created || []).find((w) => w.number === view.window);
  $("messages-count").textContent = uncreated ? "window not created" : "no such window";
  $("messages-list").textContent = (view.window === null ? `window=${view.windowText} is not a window's number`
                                    : uncreated ? `${windowLabel(view.windowText)} is ${uncreated.why}`
                                    : `the panel has no ${windowLabel(view.windowText)}`) +
    ": its windows are " + desc.windows.map((w) => windowLabel(w.number) + " " + (w.title || "")).join(", ") +
    " (/?window=NN)";
  messages.open = true;
  messages.classList.add("shown");
}

// A new load of the panel: the side panel built for it.
export function panelLoaded() {
  if (!session.desc.screen) return;
  buildSide();
  buildMarkGauges();
}

// The side panel is read, not watched: it shows the newest state at most
// five times a second, each time just after the browser has put a picture on
// the screen, so that laying it out (many milliseconds for its inputs) does
// not stand between a frame on the stream and the screen.
const SIDE_PANEL_INTERVAL_MS = 200;
let sideShownAt = -Infinity, sideWaiting = false, sideBusy = false;
export function showSideSoon() {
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
    updateLink();
    await readElementState();
    drawOverlay();
    document.body.dataset.revision = String(session.revision);
  } catch {
    $("offline").classList.add("shown");
  }
  sideBusy = false;
}

export function startSide() {
  askDevices();
  // The simulator's screen: WxH in pixels, or empty for the main panel's size.
  keepWhileEditing($("screen-size"));
  $("screen-size").addEventListener("change", (e) => {
    const size = parseScreenSize(e.target.value);
    if (!size) { tell("the screen is WIDTHxHEIGHT, e.g. 1920x1080"); return; }
    post("/api/screen", size);
  });
  $("pause").addEventListener("change", (e) => control(e.target, "/api/pause", { on: e.target.checked }));
  $("step").addEventListener("click", () => post("/api/step", { updates: 1 }));
  $("speed").addEventListener("change", (e) => control(e.target, "/api/speed", { factor: Number(e.target.value) }));
  $("night").addEventListener("change", (e) => control(e.target, "/api/night", { on: e.target.checked }));
  $("lights").addEventListener("change", (e) =>
    control(e.target, "/api/set", { token: session.desc.panel_lights_token, value: e.target.checked ? 1 : 0 }));
  $("selection").addEventListener("change", (e) => control(e.target, "/api/select", { seq: Number(e.target.value) }));
  $("event-send").addEventListener("click", () =>
    post("/api/event", { id: Number($("event-id").value), value: Number($("event-value").value) || 0 }));

  $("record").addEventListener("click", () => {
    const on = $("record").dataset.on !== "true";
    post("/api/record", { on });
  });
  $("mark").addEventListener("click", () => {
    const gauges = [...$("mark-gauges").selectedOptions].map((o) => o.value);
    const tolerance = Number($("mark-tolerance").value);
    post("/api/mark", { gauges, tolerance: Number.isFinite(tolerance) && tolerance >= 0 ? tolerance : 0.5 });
  });

  keepWhileEditing($("flight-seek"));
  $("flight-seek").addEventListener("input", (e) => seekTo(Number(e.target.value)));
  $("flight-play").addEventListener("click", () => post("/api/pause", { on: !session.live.paused }));
  $("flight-speed").addEventListener("change", (e) => control(e.target, "/api/speed", { factor: Number(e.target.value) }));
}
