// The one way the page reaches the server: its API's answers, the push
// stream, a last word as the page goes, and the addresses of its pictures.
// Every other module asks through these, so that another transport (the
// host built for the browser, called in the page itself) can stand in for
// HTTP with useTransport().
import { StreamReader } from "./frames.js";

// Tiles are drawn as they are: no colour conversion, no premultiplying.
const bitmapOptions = { premultiplyAlpha: "none", colorSpaceConversion: "none" };

// A tile's picture, for drawImage and then close(). Where the browser decodes
// images in the page itself, off its thread (ImageDecoder: secure contexts,
// such as this machine's own address), a tile is ready in a fraction of a
// millisecond; a Blob goes through the browser's own process first.
const decodeTile = globalThis.ImageDecoder
  ? (png) => {
    const decoder = new ImageDecoder({ data: png, type: "image/png", ...bitmapOptions });
    return decoder.decode().then(({ image }) => image).finally(() => decoder.close());
  }
  : (png) => createImageBitmap(new Blob([png], { type: "image/png" }), bitmapOptions);

// A page that lost its stream asks again after this long.
const kRetryMs = 1000;

// GET `path` as a streamed body: its messages read as they come, each frame's
// tiles decoded (all of a frame's at once) and the frames handed on in the
// order they came.
function followStream(path, on) {
  let closed = false, retry = null;
  let abort = null;
  const run = async () => {
    const ac = abort = new AbortController();
    let res;
    try {
      res = await fetch(path, { cache: "no-store", signal: ac.signal });
    } catch {
      if (!closed) { on.error(false); retry = setTimeout(run, kRetryMs); }
      return;
    }
    if (!res.ok) {  // refused (403, 404, 503): not asked again by itself
      if (!closed) on.error(true);
      return;
    }
    on.open();
    const reader = new StreamReader();
    const body = res.body.getReader();
    let order = Promise.resolve();
    // A fault (bytes that do not read, a tile that does not decode, a
    // handler that throws) ends this stream; the next starts afresh.
    const fail = (e) => {
      if (!ac.signal.aborted && !closed && on.fault) on.fault(e);
      ac.abort();
    };
    const then = (step) => { order = order.then(() => (ac.signal.aborted ? undefined : step())).catch(fail); };
    try {
      for (;;) {
        const { value, done } = await body.read();
        if (done || closed) break;
        for (const m of reader.push(value)) {
          if (m.kind === "state") {
            then(() => { if (!closed) on.state(m.state); });
            continue;
          }
          const tiles = Promise.all(m.tiles.map((t) =>
            decodeTile(t.png).then((image) => ({ x: t.x, y: t.y, w: t.w, h: t.h, image }))));
          tiles.catch(() => {});  // its fault comes in its turn, below
          then(async () => {
            const decoded = await tiles;
            if (closed) decoded.forEach((t) => t.image.close());
            else on.frame({ ...m, tiles: decoded });
          });
        }
      }
    } catch (e) {
      fail(e);
    }
    ac.abort();
    await order;
    if (!closed) { on.error(false); retry = setTimeout(run, kRetryMs); }
  };
  run();
  return { close: () => { closed = true; clearTimeout(retry); if (abort) abort.abort(); } };
}

const http = {
  // One request: its status and its JSON answer (null where it gave none);
  // a POST of `body` as JSON where one is given.
  async request(path, body) {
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
  },

  // The push stream (frames.js reads its bytes; stream.js says what it hands on).
  stream(path, on) {
    return followStream(path, on);
  },

  // A POST that goes out even as the page closes.
  beacon(path, body) {
    navigator.sendBeacon(path, new Blob([JSON.stringify(body)], { type: "application/json" }));
  },

  // A text the server answers (the panel file's as it would be saved): its
  // status and its text.
  async text(path) {
    const res = await fetch(path, { cache: "no-store" });
    return { status: res.status, ok: res.ok, body: await res.text() };
  },

  // The address of a picture the server draws (an <img>'s src).
  picture(path) {
    return path;
  },
};

let current = http;

export function useTransport(transport) {
  current = transport;
}

export function request(path, body) {
  return current.request(path, body);
}

// The answer of a request that must succeed; an error with the server's reason otherwise.
export async function api(path, body) {
  const a = await current.request(path, body);
  if (a.ok && a.body === null) throw new Error(`the answer to ${path} is not JSON`);
  if (!a.ok) throw new Error((a.body && a.body.error) || a.statusText || `status ${a.status}`);
  return a.body;
}

// A transport without texts of its own asks over HTTP.
export function text(path) {
  return (current.text || http.text)(path);
}

export function stream(path, on) {
  return current.stream(path, on);
}

export function beacon(path, body) {
  current.beacon(path, body);
}

export function picture(path) {
  return current.picture(path);
}
