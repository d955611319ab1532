// What the page knows of the server's session, kept here and read by the
// other modules: the panel as loaded and the newest live state.
export const session = {
  desc: null,         // GET /api/panel: what changes with a load
  live: null,         // the newest /api/live, from the stream
  revision: 0,
  generation: 0,
  elementState: null, // GET /api/state, for the element boxes
};

// Those told of each newer live state, once the page has taken it.
const liveListeners = [];
export function onLive(listener) {
  liveListeners.push(listener);
}
export function tellLive() {
  for (const listener of liveListeners) listener(session.live, session.desc);
}
