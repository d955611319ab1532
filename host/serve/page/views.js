// The page's views: the picture alone (the address asks for it), the side
// panel folded away (remembered by the browser), full screen, and the device
// kept awake while the page shows.
import { $ } from "./dom.js";
import { view } from "./stream.js";

const FOLDED = "gaugehost-side-panel-folded";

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
  const button = $("awake");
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

function fullScreen() {
  const root = document.documentElement;
  if (document.fullscreenElement || document.webkitFullscreenElement) {
    (document.exitFullscreen || document.webkitExitFullscreen).call(document);
  } else {
    const enter = root.requestFullscreen || root.webkitRequestFullscreen;
    if (enter) Promise.resolve(enter.call(root, { navigationUI: "hide" })).catch(() => {});
  }
}

export function startViews() {
  document.body.classList.toggle("alone", view.alone);
  view.folded = !view.alone && localStorage.getItem(FOLDED) === "1";
  document.body.classList.toggle("folded", view.folded);

  document.addEventListener("visibilitychange", () => {
    // A wake lock ends when the page is hidden: it is taken again on coming back.
    if (!document.hidden && awake.wanted && (!awake.lock || awake.lock.released)) keepAwake(true);
  });
  document.addEventListener("fullscreenchange", () => {
    document.body.classList.toggle("full-screen", Boolean(document.fullscreenElement));
    view.fit();
  });

  for (const button of document.querySelectorAll("[data-action=fullscreen]")) button.addEventListener("click", fullScreen);
  $("awake").addEventListener("click", () => keepAwake(!awake.wanted));
  $("fold").addEventListener("click", () => {
    view.folded = !view.folded;
    document.body.classList.toggle("folded", view.folded);  // for the style sheet
    localStorage.setItem(FOLDED, view.folded ? "1" : "0");
    view.fit();
  });

  // The panel takes the fingers: no scrolling, zooming or menu while one is on it.
  view.canvas.parentElement.addEventListener("contextmenu", (e) => e.preventDefault());
  view.canvas.parentElement.addEventListener("touchstart", (e) => e.preventDefault(), { passive: false });
}
