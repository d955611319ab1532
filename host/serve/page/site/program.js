// The host built for the browser, run in the page itself: the program
// (WebAssembly, with its loader gaugehost-page.js), the data it reads from
// its in-memory files (data/ holds them at their paths there: the modules'
// side modules and the fonts in the program's folder, the site's panel with
// its bitmaps and .gau files under site/; data/files.json lists them), and a
// session on a panel folder, called through host/web/page_api.h. Everything
// the page fetches is a file of the site.

// Where the site's own files stand in the program's files.
const siteRoot = "/site";

const loaded = { module: null, session: 0, folder: "", panel: "" };

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const s = document.createElement("script");
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error("the site's program " + src + " did not load"));
    document.head.appendChild(s);
  });
}

async function fetchBytes(path) {
  const res = await fetch(path);
  if (!res.ok) throw new Error(`the site's file ${path} did not load (${res.status})`);
  return new Uint8Array(await res.arrayBuffer());
}

function makeFolders(FS, path) {
  let at = "";
  for (const part of path.split("/").slice(1, -1)) {
    at += "/" + part;
    if (!FS.analyzePath(at).exists) FS.mkdir(at);
  }
}

export function writeFile(path, bytes) {
  const FS = loaded.module.FS;
  makeFolders(FS, path);
  FS.writeFile(path, bytes);
}

export function readFile(path) {
  return loaded.module.FS.readFile(path);
}

// The program and the site's data, fetched side by side, the program
// compiled while the data comes; answers the list once both are in. Marks
// on the page's timeline say when each was ready (bench/site.mjs reads them).
async function start() {
  const listed = fetch("data/files.json").then((r) => {
    if (!r.ok) throw new Error("the site's list of files did not load");
    return r.json();
  });
  const data = listed.then((list) => Promise.all(list.files.map((f) => fetchBytes("data/" + f).then((bytes) => [f, bytes]))));
  // eslint-disable-next-line no-undef
  const made = loadScript("gaugehost-page.js").then(() => createTarvoPage({ locateFile: (name) => name }));
  const [list, files, module] = await Promise.all([listed, data, made]);
  performance.mark("site-program-ready");
  loaded.module = module;
  for (const [f, bytes] of files) writeFile("/" + f, bytes);
  return list;
}

export const program = {
  loaded: null,  // resolves once the program and the site's data are in
  ready: null,   // resolves once the panel is open (site_ui.js chooses it)
  list: null,    // data/files.json: { panel, gauges, files }
  siteRoot,
  get module() { return loaded.module; },
  get session() { return loaded.session; },
  get panel() { return loaded.panel; },
};

const enc = new TextEncoder();
const dec = new TextDecoder();

function cString(text) {
  const M = loaded.module;
  const bytes = enc.encode(text);
  const at = M._malloc(bytes.length + 1);
  M.HEAPU8.set(bytes, at);
  M.HEAPU8[at + bytes.length] = 0;
  return at;
}
function readCString(at) {
  const M = loaded.module;
  let end = at;
  while (M.HEAPU8[end]) ++end;
  return dec.decode(M.HEAPU8.subarray(at, end));
}

// Opens the panel file (a path of the program's files); `gaugeDirs`: more
// folders of modules. The session before it closes once this one opens.
export function openPanel(panel, gaugeDirs) {
  const M = loaded.module;
  const p = cString(panel), g = cString(gaugeDirs.join("\n"));
  const s = M._tarvo_page_open(p, g);
  M._free(p);
  M._free(g);
  if (!s) throw new Error(readCString(M._tarvo_page_last_error()));
  if (loaded.session) M._tarvo_page_close(loaded.session);
  loaded.session = s;
  loaded.panel = panel;
  performance.mark("site-panel-open");
  return s;
}

// One API call: { status, type, bytes } (bytes: the body, a view of the
// program's memory good until the next call).
export function call(method, path, body) {
  const M = loaded.module, s = loaded.session;
  const m = cString(method), p = cString(path);
  const b = body === undefined ? null : enc.encode(body);
  const at = b ? M._malloc(b.length + 1) : 0;
  if (b) M.HEAPU8.set(b, at);
  const status = M._tarvo_page_call(s, m, p, at, b ? b.length : 0);
  M._free(m);
  M._free(p);
  if (at) M._free(at);
  const answer = M._tarvo_page_answer(s), size = M._tarvo_page_answer_size(s) >>> 0;
  return { status, type: readCString(M._tarvo_page_answer_type(s)), bytes: M.HEAPU8.subarray(answer, answer + size) };
}

export function callText(method, path, body) {
  const a = call(method, path, body);
  return { status: a.status, type: a.type, text: dec.decode(a.bytes) };
}

export function tick() {
  loaded.module._tarvo_page_tick(loaded.session);
}
// Ticks due after `elapsedMs` of the page's time.
export function ticksDue(elapsedMs) {
  return loaded.module._tarvo_page_updates_due(loaded.session, elapsedMs);
}
export function takeEarlyTick() {
  return loaded.module._tarvo_page_take_early_tick(loaded.session) !== 0;
}
export function revision() {
  return loaded.module._tarvo_page_revision(loaded.session) >>> 0;
}
export function forgetView(view) {
  loaded.module._tarvo_page_forget_view(loaded.session, view);
}

// The changed parts of a view as ImageData: null when it has no picture.
export function frame(view) {
  const M = loaded.module, s = loaded.session;
  const count = M._malloc(4);
  const at = M._tarvo_page_tiles(s, view, count);
  const n = M.HEAPU32[count >> 2];
  M._free(count);
  if (!at) return null;
  const tiles = [];
  // TarvoTile: x, y, width, height (int32), rgba (a 32-bit pointer).
  for (let i = 0; i < n; ++i) {
    const [x, y, w, h, rgba] = M.HEAP32.subarray((at >> 2) + i * 5, (at >> 2) + i * 5 + 5);
    const pixels = new Uint8ClampedArray(w * h * 4);
    pixels.set(M.HEAPU8.subarray(rgba >>> 0, (rgba >>> 0) + w * h * 4));
    tiles.push({ x, y, w, h, image: new ImageData(pixels, w, h) });
  }
  return {
    whole: M._tarvo_page_tiles_whole(s) !== 0,
    size: [M._tarvo_page_view_width(s, view), M._tarvo_page_view_height(s, view)],
    frame: M._tarvo_page_frame(s) >>> 0,
    tiles,
  };
}

program.loaded = start().then((list) => {
  program.list = list;
  return list;
});
