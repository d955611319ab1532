"use strict";
/* exported view */
// The picture the page shows and how it follows the server: one push stream
// (GET /api/stream, Server-Sent Events) brings each update's changed parts of
// the picture as PNG tiles, drawn over the canvas in the order they come, and
// the side panel's state; a whole frame comes first, and again after the
// page fell behind. The view is what the address asks for:
//   /                the screen with the side panel (which folds away)
//   /?screen         the screen alone, filling the browser's window
//   /?window=NN      window NN alone, filling the browser's window (a tablet
//                    or a second monitor beside the simulator)
// Touch and pen work as the mouse does (app.js); the page can go full screen
// and keep the device awake.
const view = (() => {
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
  const FOLDED = "gaugehost-side-panel-folded";

  const state = {
    seq: 0,          // the stream's frame the canvas shows
    frame: 0,        // the session's frame it shows
    painted: 0,      // frames drawn since the page opened
    source: null,
    applying: Promise.resolve(),
  };

  document.body.classList.toggle("alone", alone);
  document.body.classList.toggle("folded", !alone && localStorage.getItem(FOLDED) === "1");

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
    const folded = document.body.classList.contains("folded");
    if (!alone && !folded) {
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

  // One frame event, drawn once those before it are.
  function receive(text) {
    const m = JSON.parse(text);
    const decoded = decode(m.tiles);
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
        context.drawImage(t.bitmap, t.x, t.y);
        t.bitmap.close();
      }
      state.seq = m.seq;
      state.frame = m.frame;
      state.painted += 1;
      canvas.dataset.frame = String(m.frame);
      canvas.dataset.seq = String(m.seq);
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
    const path = "/api/stream" + (windowNumber !== null ? "?window=" + windowNumber : "");
    const source = new EventSource(path);
    state.source = source;
    source.addEventListener("frame", (e) => receive(e.data));
    source.addEventListener("live", (e) => handlers.live(JSON.parse(e.data)));
    source.addEventListener("open", () => handlers.online(true));
    source.addEventListener("error", () => {
      // A refused stream (403, 404, 503) is not asked again by the browser.
      const refused = source.readyState === EventSource.CLOSED;
      handlers.online(false, refused);
      if (refused) retry = setTimeout(connect, 2000);
    });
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

  // ---- full screen, awake, the side panel folded

  // The video that keeps a device awake where no wake lock is granted shows a
  // tiny canvas of its own that changes every second: a panel that stands
  // still would give it no frames, and a video without frames does not play.
  const awake = { wanted: false, lock: null, video: null, ticks: null, timer: null };
  function tick() {
    const c = awake.ticks.getContext("2d");
    c.fillStyle = c.fillStyle === "#000000" ? "#010101" : "#000000";
    c.fillRect(0, 0, awake.ticks.width, awake.ticks.height);
  }
  async function keepAwake(on) {
    awake.wanted = on;
    const button = document.getElementById("awake");
    if (!on) {
      if (awake.lock) awake.lock.release().catch(() => {});
      awake.lock = null;
      if (awake.video) awake.video.pause();
      clearInterval(awake.timer);
      button.dataset.awake = "off";
      button.classList.remove("on");
      return;
    }
    try {
      // Only where the page is a secure context (this machine, or https).
      const lock = await navigator.wakeLock.request("screen");
      if (!awake.wanted) { lock.release().catch(() => {}); return; }  // turned off meanwhile
      awake.lock = lock;
      button.dataset.awake = "lock";
    } catch {
      // Elsewhere a playing video keeps most tablets awake, muted and hidden.
      try {
        if (!awake.video) {
          awake.ticks = document.createElement("canvas");
          awake.ticks.width = awake.ticks.height = 2;
          tick();
          awake.video = document.createElement("video");
          awake.video.muted = true;
          awake.video.playsInline = true;
          awake.video.className = "awake-video";
          awake.video.srcObject = awake.ticks.captureStream(1);
          document.body.appendChild(awake.video);
        }
        clearInterval(awake.timer);
        awake.timer = setInterval(tick, 1000);
        await awake.video.play();
        if (!awake.wanted) return;  // turned off meanwhile
        button.dataset.awake = "video";
      } catch {
        button.dataset.awake = "refused";
      }
    }
    button.classList.add("on");
  }
  document.addEventListener("visibilitychange", () => {
    // A wake lock ends when the page is hidden: it is taken again on coming back.
    if (!document.hidden && awake.wanted && (!awake.lock || awake.lock.released)) keepAwake(true);
  });

  function fullScreen() {
    const root = document.documentElement;
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else {
      const enter = root.requestFullscreen || root.webkitRequestFullscreen;
      if (enter) Promise.resolve(enter.call(root, { navigationUI: "hide" })).catch(() => {});
    }
  }
  document.addEventListener("fullscreenchange", () => {
    document.body.classList.toggle("full-screen", Boolean(document.fullscreenElement));
    fit();
  });

  for (const button of document.querySelectorAll("[data-action=fullscreen]")) button.addEventListener("click", fullScreen);
  document.getElementById("awake").addEventListener("click", () => keepAwake(!awake.wanted));
  document.getElementById("fold").addEventListener("click", () => {
    const folded = document.body.classList.toggle("folded");
    localStorage.setItem(FOLDED, folded ? "1" : "0");
    fit();
  });

  // The panel takes the fingers: no scrolling, zooming or menu while one is on it.
  canvas.parentElement.addEventListener("contextmenu", (e) => e.preventDefault());
  canvas.parentElement.addEventListener("touchstart", (e) => e.preventDefault(), { passive: false });

  return {
    window: windowNumber,
    windowText,
    alone,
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
})();
