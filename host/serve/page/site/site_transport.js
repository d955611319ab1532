// The page's transport on the site: every request the page makes is a call
// into the program (site/program.js), the push stream is the program's
// frames taken after each tick as RGBA tiles (ImageData, drawn as they are),
// and pictures are the program's PNGs as blob addresses. The real-time ticks
// run here as the server's loop runs them: as many as the program says are
// due, one taken early after pointer input or an edit.
import { useTransport } from "../transport.js";
import { program, callText, call, tick, ticksDue, takeEarlyTick, revision, frame, forgetView } from "./program.js";

// How often the page looks whether a tick is due: a frame of the display.
const lookEveryMs = 16;

const loop = {
  streams: new Set(),
  timer: null,
  last: 0,  // the page's time of the last look
  generationBase: 0,  // added to the session's generation: a folder opened is a load the page sees
  afterSave: null,    // what Save does with the file written (site.js downloads it)
};

// The view a stream's address asks for (?window=NN), as the server reads it.
function viewOf(path) {
  const q = new URLSearchParams(path.split("?")[1] || "");
  return q.has("window") ? Number(q.get("window")) : -1;
}

function withGeneration(text) {
  if (!loop.generationBase) return text;
  try {
    const j = JSON.parse(text);
    if (j && typeof j === "object" && typeof j.generation === "number") {
      j.generation += loop.generationBase;
      return JSON.stringify(j);
    }
  } catch {
    // not JSON: as it is
  }
  return text;
}

// What each stream is sent after a tick: the view's changed parts, then the
// live state when it changed, whole (a state message from no base: the page
// takes it as it is).
function publish() {
  for (const s of loop.streams) {
    const f = frame(s.view);
    if (f && f.tiles.length) {
      s.seq += 1;
      s.on.frame({
        view: s.view, seq: s.seq, from: f.whole ? 0 : s.seq - 1, frame: f.frame, size: f.size, tiles: f.tiles,
      });
    }
    const r = revision();
    if (r !== s.revision) {
      s.revision = r;
      s.on.state({ base: 0, set: JSON.parse(withGeneration(callText("GET", "/api/live").text)) });
    }
  }
}

function run() {
  loop.timer = null;
  const now = performance.now();
  if (takeEarlyTick()) tick();
  for (let due = ticksDue(now - loop.last); due > 0; --due) tick();
  loop.last = now;
  publish();
  schedule();
}

function schedule(soon) {
  if (!loop.streams.size) return;
  if (loop.timer !== null) {
    if (!soon) return;
    clearTimeout(loop.timer);
  }
  loop.timer = setTimeout(run, soon ? 0 : lookEveryMs);
}

function answer(path, method, body) {
  const a = callText(method, path, body === undefined ? undefined : JSON.stringify(body));
  // As the page's fetch reads an answer: its JSON, or null.
  let parsed = null;
  try { parsed = JSON.parse(withGeneration(a.text)); } catch { parsed = null; }
  if (method === "POST" && path === "/api/save" && a.status === 200 && loop.afterSave) loop.afterSave();
  schedule(true);  // a click's frame does not wait for the tick
  return { status: a.status, ok: a.status >= 200 && a.status < 300, statusText: "", body: parsed };
}

const pictures = [];  // blob addresses handed out, the oldest revoked past 64

export const siteTransport = {
  async request(path, body) {
    await program.ready;
    return answer(path, body === undefined ? "GET" : "POST", body);
  },
  stream(path, on) {
    const s = { view: viewOf(path), seq: 0, revision: 0, on };
    program.ready.then(() => {
      if (s.closed) return;
      forgetView(s.view);
      loop.streams.add(s);
      on.open();
      // The view as it is now, before any tick: a panel's first frame as it opened.
      publish();
      if (!loop.last) loop.last = performance.now();
      schedule();
    }, () => on.error(true));
    return {
      close() {
        s.closed = true;
        loop.streams.delete(s);
      },
    };
  },
  // A text the program answers (the panel file's as it would be saved).
  async text(path) {
    await program.ready;
    const a = callText("GET", path);
    return { status: a.status, ok: a.status >= 200 && a.status < 300, body: a.text };
  },
  beacon(path, body) {
    if (program.session) answer(path, "POST", body);
  },
  picture(path) {
    if (!program.session) return "";
    const a = call("GET", path);
    if (a.status !== 200) return "";
    const url = URL.createObjectURL(new Blob([a.bytes.slice()], { type: a.type }));
    pictures.push(url);
    if (pictures.length > 64) URL.revokeObjectURL(pictures.shift());
    return url;
  },
};

export const siteLoop = loop;

// Every stream starts again from a whole frame (a new session), at once:
// the new panel's first frame as it opened.
export function restartStreams() {
  for (const s of loop.streams) {
    s.seq = 0;
    s.revision = 0;
    forgetView(s.view);
  }
  publish();
  schedule();
}

useTransport(siteTransport);
