// The one way the page reaches the server: its API's answers, the push
// stream, a last word as the page goes, and the addresses of its pictures.
// Every other module asks through these, so that another transport (the
// host built for the browser, called in the page itself) can stand in for
// HTTP with useTransport().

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

  // The push stream (Server-Sent Events): on.frame(text) and on.live(text)
  // for its events, on.open(), on.error(refused) (refused: the server
  // answered with an error, and the stream is not asked again by itself).
  // Answers close().
  stream(path, on) {
    const source = new EventSource(path);
    source.addEventListener("frame", (e) => on.frame(e.data));
    source.addEventListener("live", (e) => on.live(e.data));
    source.addEventListener("open", () => on.open());
    // A refused stream (403, 404, 503) is not asked again by the browser.
    source.addEventListener("error", () => on.error(source.readyState === EventSource.CLOSED));
    return { close: () => source.close() };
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
