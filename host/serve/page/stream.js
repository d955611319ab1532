// The picture the page shows and how it follows the server: one push stream
// (GET /api/stream, framed binary messages: frames.js) brings each update's
// changed parts of the picture as PNG tiles, drawn over the canvas in the
// order they come, and what changed in the side panel's state; a whole frame
// comes first, and again after the page fell behind. The view is what the
// address asks for:
//   /                the screen with the side panel (which folds away)
//   /?screen         the screen alone, filling the browser's window
//   /?window=NN      window NN alone, filling the browser's window (a tablet
//                    or a second monitor beside the simulator)
// Touch and pen work as the mouse does (screen.js); the page can go full
// screen and keep the device awake (views.js).
//
// What a transport's stream(path, on) hands this module, whatever carries
// the bytes (transport.js's HTTP, or a host built into the page):
//   on.frame({ view, seq, from, frame, size: [w, h], tiles: [{ x, y, w, h, image }] })
//     in the order the frames come, each tile's image decoded (an ImageData
//     is put as it is; anything else drawImage draws and it is closed here
//     once drawn); from: the seq it is drawn
//     over, 0 for a whole frame, which also sets the canvas's size
//   on.state({ base, set, add, keep })  the state message (frames.js's applyState)
//   on.open(), on.error(refused), on.fault(error)  (a stream that went wrong: it starts anew)
import { stream } from "./transport.js";
import { applyState, drawsOver } from "./frames.js";

const params = new URLSearchParams(location.search);
// The access key came in the address once; its cookie stands in for it now.
if (params.has("key")) {
  params.delete("key");
  const rest = params.toString();
  history.replaceState(null, "", location.pathname + (rest ? "?" + rest : "") + location.hash);
}
const windowText = params.get("window");
const windowNumber = windowText !== null && /^\d{1,9}$/.test(windowText) ? Number(windowText) : null;
const alone = windowText !== null || params.has("screen");
const canvas = document.getElementById("screen");
// Opaque, and off the page's own compositing (the pictures are opaque, and a
// frame's tiles are drawn in one go): the browser composes less per frame.
const context = canvas.getContext("2d", { alpha: false, desynchronized: true });
const state = {
  seq: 0,          // the stream's frame the canvas shows
  frame: 0,        // the session's frame it shows
  painted: 0,      // frames drawn since the page opened
  source: null,
  live: null,      // the newest live state, as the state messages build it
  faults: 0,       // streams that went wrong (for the tests)
};

// The canvas at the size that fits where it stands, its proportions kept.
function fit() {
  if (!canvas.width || !canvas.height) return;
  if (!alone && !view.folded) {
    canvas.style.width = "";
    canvas.style.height = "";
    return;
  }
  const stage = canvas.parentElement.getBoundingClientRect();
  const availableW = alone ? window.innerWidth : stage.width;
  const availableH = alone ? window.innerHeight : window.innerHeight - stage.top - 12;
  const scale = Math.max(0.05, Math.min(availableW / canvas.width, availableH / canvas.height));
  canvas.style.width = Math.floor(canvas.width * scale) + "px";
  canvas.style.height = Math.floor(canvas.height * scale) + "px";
}
window.addEventListener("resize", fit);

// A decoded tile the page no longer draws: a bitmap's memory goes back now.
function release(image) {
  if (!(image instanceof ImageData)) image.close();
}

// One frame, drawn over what the canvas shows.
function receive(m) {
  if (!drawsOver(state.seq, m)) {
    for (const t of m.tiles) release(t.image);
    reconnect();  // not over what the canvas shows: start again from a whole frame
    return;
  }
  if (m.from === 0 && (canvas.width !== m.size[0] || canvas.height !== m.size[1])) {
    canvas.width = m.size[0];
    canvas.height = m.size[1];
    fit();
  }
  for (const t of m.tiles) {
    if (t.image instanceof ImageData) {
      context.putImageData(t.image, t.x, t.y);
    } else {
      context.drawImage(t.image, t.x, t.y);
      t.image.close();
    }
  }
  state.seq = m.seq;
  state.frame = m.frame;
  state.painted += 1;
  canvas.dataset.frame = String(m.frame);
  canvas.dataset.seq = String(m.seq);
  canvas.dataset.painted = String(state.painted);
  // For the benchmarks (bench/serve-push.mjs): a frame on the canvas.
  window.dispatchEvent(new CustomEvent("preview-frame", {
    detail: { frame: m.frame, seq: m.seq, whole: m.from === 0, tiles: m.tiles.map((t) => [t.x, t.y, t.w, t.h]) },
  }));
}

// One state message: the state it brings the page to, to the side panel.
function receiveState(message) {
  const next = applyState(state.live, message);
  if (!next) {
    reconnect();  // from a state the page has not seen: the whole one comes first
    return;
  }
  state.live = next;
  handlers.live(next);
}

let handlers = null;
let retry = null;
function connect() {
  clearTimeout(retry);
  if (state.source) state.source.close();
  state.seq = 0;
  state.live = null;
  const source = stream("/api/stream" + (windowNumber !== null ? "?window=" + windowNumber : ""), {
    frame: receive,
    state: receiveState,
    open: () => handlers.online(true),
    fault: () => {
      state.faults += 1;
      canvas.dataset.faults = String(state.faults);
      state.seq = 0;
      state.live = null;
    },
    error: (refused) => {
      handlers.online(false, refused);
      if (refused) retry = setTimeout(connect, 2000);
    },
  });
  state.source = source;
}
function reconnect() {
  if (state.source) connect();
}

// A page nobody sees takes no frames.
document.addEventListener("visibilitychange", () => {
  if (!handlers) return;
  if (document.hidden) {
    if (state.source) state.source.close();
    state.source = null;
  } else if (!state.source) {
    connect();
  }
});

export const view = {
  window: windowNumber,  // the window shown alone (null: the screen)
  windowText,            // window= as the address gives it (null: none)
  alone,                 // the picture alone, without the side panel
  folded: false,         // the side panel folded away (views.js folds it)
  canvas,
  state,
  // Starts following: handlers.live(state) for each newer state,
  // handlers.online(on, refused) as the stream comes and goes (refused:
  // the server answered it with an error).
  follow(h) {
    handlers = h;
    connect();
  },
  stop() {
    if (state.source) state.source.close();
    state.source = null;
  },
  fit,
};
