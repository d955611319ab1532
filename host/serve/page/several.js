// Several windows side by side for one tablet: /?windows=01,02 lays out the
// single-window pages (/?window=NN) of the windows it names, in its order,
// sharing the screen; each is a page of its own (touch, its stream). A name
// that is no window of the panel is said in its place.
import { api } from "./transport.js";
import { escapeHtml } from "./dom.js";
import { windowLabel } from "./units.js";
import { chosenWindows, windowDigits } from "./devices.js";

// True when the address asks for several windows: the page is theirs then.
export function startSeveral() {
  const text = new URLSearchParams(location.search).get("windows");
  if (text === null) return false;
  document.body.className = "several";
  document.body.replaceChildren();
  const chosen = chosenWindows(text);
  const columns = chosen.length <= 3 ? Math.max(chosen.length, 1) : Math.ceil(Math.sqrt(chosen.length));
  document.body.style.setProperty("--columns", String(columns));
  api("/api/panel").then((desc) => {
    const known = new Map((desc.windows || []).map((w) => [w.number, w]));
    const list = [...known.values()].map((w) => windowDigits(w.number)).join(",");
    if (!chosen.length) {
      document.body.innerHTML = `<p class="several-missing">/?windows= names no window: the panel's are ${escapeHtml(list)}</p>`;
      return;
    }
    for (const c of chosen) {
      const w = c.number === null ? null : known.get(c.number);
      if (!w) {
        const box = document.createElement("div");
        box.className = "several-missing";
        box.dataset.window = c.text;
        box.textContent = (c.number === null ? `"${c.text}" is not a window's number` : `the panel has no ${windowLabel(c.text)}`) +
          `: its windows are ${list}`;
        document.body.appendChild(box);
        continue;
      }
      const frame = document.createElement("iframe");
      frame.src = "/?window=" + windowDigits(w.number);
      frame.title = windowLabel(w.number) + " " + (w.title || "");
      frame.dataset.window = windowDigits(w.number);
      frame.allow = "fullscreen; screen-wake-lock";
      document.body.appendChild(frame);
    }
  }, (e) => {
    document.body.innerHTML = `<p class="several-missing">the server does not answer: ${escapeHtml(e.message)}</p>`;
  });
  return true;
}
