// The picture the page shows and how it follows the server: one push stream
// (GET /api/stream, Server-Sent Events) brings each update's changed parts of
// the picture as PNG tiles, drawn over the canvas in the order they come, and
// the side panel's state; a whole frame comes first, and again after the
// page fell behind. The view is what the address asks for:
//   /                the screen with the side panel (which folds away)
//   /?screen         the screen alone, filling the browser's window
//   /?window=NN      window NN alone, filling the browser's window (a tablet
//                    or a second monitor beside the simulator)
// Touch and pen work as the mouse does (screen.js); the page can go full
// screen and keep the device awake (views.js).
import { stream } from "./transport.js";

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
const context = canvas.getContext("2d");
// Tiles are drawn as they are: no colour conversion, no premultiplying.
const bitmapOptions = { premultiplyAlpha: "none", colorSpaceConversion: "none" };

const state = {
  seq: 0,          // the stream's frame the canvas shows
  frame: 0,        // the session's frame it shows
  painted: 0,      // frames drawn since the page opened
  source: null,
  applying: Promise.resolve(),
};

function bytesOf(base64) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// A tile's picture, drawn with drawImage and then closed. Where the browser
// decodes images in the page itself (ImageDecoder: secure contexts, such as
// this machine's own address), a tile is ready in a fraction of a
// millisecond; a Blob goes through the browser's own process first (ten
// times as long for a small tile, and work on the page's thread).
const decodeOne = window.ImageDecoder
  ? (bytes) => {
    const decoder = new ImageDecoder({ data: bytes, type: "image/png", ...bitmapOptions });
    return decoder.decode().then(({ image }) => image).finally(() => decoder.close());
  }
  : (bytes) => createImageBitmap(new Blob([bytes], { type: "image/png" }), bitmapOptions);

function decode(tiles) {
  return Promise.all(tiles.map(([x, y, w, h, png]) =>
    decodeOne(bytesOf(png)).then((bitmap) => ({ x, y, w, h, bitmap }))));
}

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

// One frame event, drawn once those before it are: its text, or a frame
// whose tiles the transport decoded already (RGBA as ImageData).
function receive(message) {
  const m = typeof message === "string" ? JSON.parse(message) : message;
  const decoded = typeof message === "string" ? decode(m.tiles) : Promise.resolve(m.tiles);
  state.applying = state.applying.then(async () => {
    const tiles = await decoded;
    if (m.from !== 0 && m.from !== state.seq) {
      reconnect();  // not over what the canvas shows: start again from a whole frame
      return;
    }
    if (m.from === 0 && (canvas.width !== m.size[0] || canvas.height !== m.size[1])) {
      canvas.width = m.size[0];
      canvas.height = m.size[1];
      fit();
    }
    for (const t of tiles) {
      if (t.image) {
        context.putImageData(t.image, t.x, t.y);
      } else {
        context.drawImage(t.bitmap, t.x, t.y);
        t.bitmap.close();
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
      detail: { frame: m.frame, seq: m.seq, whole: m.from === 0, tiles: tiles.map((t) => [t.x, t.y, t.w, t.h]) },
    }));
  }).catch(() => reconnect());
}

let handlers = null;
let retry = null;
function connect() {
  clearTimeout(retry);
  if (state.source) state.source.close();
  state.seq = 0;
  const source = stream("/api/stream" + (windowNumber !== null ? "?window=" + windowNumber : ""), {
    frame: receive,
    live: (text) => handlers.live(JSON.parse(text)),
    open: () => handlers.online(true),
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
