// The live preview's page (gaugehost serve): it loads the panel's
// description, then follows the server's push stream; each module of the
// page is started here, in the order the page is put together.
import { $ } from "./dom.js";
import { api } from "./transport.js";
import { session, tellLive } from "./state.js";
import { view } from "./stream.js";
import { startViews } from "./views.js";
import { startScreen } from "./screen.js";
import { startOverlays } from "./overlays.js";
import { startSide, panelLoaded, showSideSoon, showMissingWindow } from "./side.js";
import { startEditor } from "./editor/editor.js";
import { startSeveral } from "./several.js";

async function loadPanel() {
  session.desc = await api("/api/panel");
  session.generation = session.desc.generation;
  panelLoaded();
  document.body.dataset.generation = String(session.generation);
  showMissingWindow();
}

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
      session.live = state;
      session.revision = state.revision;
      if (state.generation !== session.generation) await loadPanel();
      tellLive();
      showSideSoon();
    } catch {
      $("offline").classList.add("shown");
    }
  }
  liveBusy = false;
}

if (!startSeveral()) {
  startViews();
  startScreen();
  startOverlays();
  startSide();
  startEditor();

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
}
