"use strict";
/* global request */  // app.js: one request to the API, its status and answer
// The panel editor of the live page (key E): select, move, resize, add and
// remove gauges and windows with the mouse while the gauges keep running;
// every change is an edit of the server's text of panel.cfg (POST /api/edit),
// undone and redone there, and written back by Save. Positions go to the
// server in the window's own units (its size_mm); the page draws in the
// pixels of the picture it shows: the screen, or one window alone.
(() => {
  const byId = (id) => document.getElementById(id);
  const SVG_NS = "http://www.w3.org/2000/svg";
  const HANDLE_PX = 9;       // a resize handle, in the page's pixels
  const SNAP_PX = 6;         // how near an edge or a centre snaps, in the page's pixels
  const DUPLICATE_OFFSET = 10;  // units right and down of the gauge duplicated

  const E = {
    on: false,
    layout: null,      // GET /api/layout
    lint: null,        // GET /api/lint
    catalog: null,     // GET /api/gauges
    backgrounds: [],   // GET /api/backgrounds
    live: null,        // the newest /api/live, from app.js
    serial: -1,
    generation: -1,
    view: "screen",    // "screen", or the section of the one window shown
    selection: [],     // "SECTION/KEY" of the selected gauges
    windowSection: null,  // the window the windows form edits
    gesture: null,     // the drag under way
    pending: Promise.resolve(),
    message: "",
  };

  // ---- requests (request() is app.js's)

  // Edits go out one after the other; each answer brings the new layout.
  function queue(work) {
    E.pending = E.pending.then(work).catch((e) => say("error: " + e.message, true));
    return E.pending;
  }

  // `make` gives the operations when the edits before them are done (a
  // function of the layout then, or a list as it stands).
  function edit(make, after) {
    return queue(async () => {
      const ops = typeof make === "function" ? make() : make;
      if (!ops.length) return;
      const a = await request("/api/edit", ops.length === 1 ? ops[0] : ops);
      if (a.status !== 200) {
        say(a.body && a.body.error ? a.body.error : "the edit was refused (" + a.status + ")", true);
        return;
      }
      say("");
      if (after) after(a.body);
      await refresh();
    });
  }

  function post(path, body, after) {
    return queue(async () => {
      const a = await request(path, body);
      if (a.status === 409) {
        showConflict(a.body.error);
        return;
      }
      if (a.status !== 200) {
        say(a.body && a.body.error ? a.body.error : path + ": " + a.status, true);
        return;
      }
      say("");
      if (after) after(a.body);
      await refresh();
    });
  }

  async function refresh() {
    const [layout, lint] = await Promise.all([request("/api/layout"), request("/api/lint")]);
    if (layout.status === 200) E.layout = layout.body;
    if (lint.status === 200) E.lint = lint.body;
    if (E.layout) {
      E.serial = E.layout.serial;
      E.generation = E.layout.generation;
      const known = new Set(E.layout.gauges.map(gaugeId));
      E.selection = E.selection.filter((id) => known.has(id));
      if (E.view !== "screen" && !windowOf(E.view)) E.view = "screen";
    }
    buildWindowsStrip();
    buildWindowForm();
    buildLint();
    buildParameterChoices();
    showView();
    draw();
    status();
  }

  function say(text, bad) {
    E.message = text;
    const m = byId("edit-message");
    m.textContent = text;
    m.classList.toggle("bad", Boolean(bad));
  }

  // ---- the model

  const gaugeId = (g) => g.section + "/" + g.key;
  const gaugeById = (id) => E.layout && E.layout.gauges.find((g) => gaugeId(g) === id);
  const windowOf = (section) => E.layout && E.layout.windows.find((w) => w.section === section);
  const isOpen = (w) => Boolean(E.live && E.live.windows && E.live.windows[w.index] ? E.live.windows[w.index].visible
                                                                                  : w.visible);

  // The windows of the view, topmost last: on the screen the open 2D windows
  // in the panel's order; else the one window shown.
  function viewWindows() {
    if (!E.layout) return [];
    if (E.view !== "screen") return E.layout.windows.filter((w) => w.section === E.view && w.index >= 0);
    return E.layout.windows.filter((w) => w.index >= 0 && !w.vcockpit && isOpen(w))
      .sort((a, b) => a.index - b.index);
  }
  const origin = (w) => (E.view === "screen" && w.box ? [w.box[0], w.box[1]] : [0, 0]);

  // A gauge's box in the view's pixels; null where the view does not show it.
  function viewBox(g) {
    const w = windowOf(g.section);
    if (!w || !g.box || !viewWindows().includes(w)) return null;
    const o = origin(w);
    return [o[0] + g.box[0], o[1] + g.box[1], g.box[2], g.box[3]];
  }
  // The gauges the view shows, topmost last.
  function viewGauges() {
    const order = viewWindows();
    return E.layout ? E.layout.gauges.filter((g) => viewBox(g))
      .sort((a, b) => order.indexOf(windowOf(a.section)) - order.indexOf(windowOf(b.section))) : [];
  }
  // The topmost window of the view under a point of it.
  function windowAt(p) {
    const list = viewWindows();
    for (let i = list.length - 1; i >= 0; --i) {
      const w = list[i];
      const o = origin(w);
      if (p.x >= o[0] && p.y >= o[1] && p.x < o[0] + w.pixels[0] && p.y < o[1] + w.pixels[1]) return w;
    }
    return null;
  }
  // The topmost gauge under a point, of the window that shows there.
  function gaugeAt(p) {
    const w = windowAt(p);
    if (!w) return null;
    const list = viewGauges().filter((g) => g.section === w.section);
    for (let i = list.length - 1; i >= 0; --i) {
      const b = viewBox(list[i]);
      if (p.x >= b[0] && p.y >= b[1] && p.x < b[0] + b[2] && p.y < b[1] + b[3]) return list[i];
    }
    return null;
  }
  // View pixels of a window to its units, and back.
  const toUnits = (w, px, axis) => Math.round(px / w.scale[axis]);
  const toPixels = (w, units, axis) => units * w.scale[axis];

  // A gauge's x, y, w, h in its window's units, as its line gives them or as the host sizes it.
  function unitsOf(g) {
    const w = windowOf(g.section);
    return [g.x, g.y, g.w !== null ? g.w : toUnits(w, g.box[2], 0), g.h !== null ? g.h : toUnits(w, g.box[3], 1)];
  }

  // ---- the picture and the layer over it

  function shownImage() { return E.view === "screen" ? byId("screen") : byId("edit-window"); }
  function viewSize() {
    if (E.view === "screen") {
      const s = E.layout && E.layout.windows.find((w) => w.index === 0);
      return s ? s.pixels : [byId("screen").width || 1, byId("screen").height || 1];
    }
    const w = windowOf(E.view);
    return w ? w.pixels : [1, 1];
  }
  // Page pixels per view pixel.
  function zoom() {
    const img = shownImage();
    return img.getBoundingClientRect().width / viewSize()[0] || 1;
  }
  function viewPoint(e) {
    const r = shownImage().getBoundingClientRect();
    const [W, H] = viewSize();
    return { x: (e.clientX - r.left) * W / r.width, y: (e.clientY - r.top) * H / r.height };
  }

  function showView() {
    const single = E.view !== "screen";
    byId("screen").classList.toggle("edit-hidden", E.on && single);
    byId("overlay").classList.toggle("edit-hidden", E.on && single);
    const img = byId("edit-window");
    img.classList.toggle("edit-hidden", !(E.on && single));
    if (E.on && single) loadWindowPicture();
    for (const tile of document.querySelectorAll("#edit-windows .tile"))
      tile.classList.toggle("active", tile.dataset.view === E.view);
    placeLayer();
  }

  // The one window shown, drawn anew as the gauges run: one picture at a time.
  let windowPicture = { shown: "", loading: false };
  function loadWindowPicture() {
    const want = E.view + "@" + (E.live ? E.live.frame : 0) + "@" + E.serial;
    if (windowPicture.loading || windowPicture.shown === want) return;
    windowPicture.loading = true;
    const img = byId("edit-window");
    const done = () => {
      windowPicture = { shown: want, loading: false };
      img.dataset.shown = want;
      placeLayer();
      draw();
    };
    img.onload = done;
    img.onerror = done;
    img.src = "/api/window.png?section=" + encodeURIComponent(E.view) + "&frame=" + encodeURIComponent(want);
  }

  function placeLayer() {
    const layer = byId("edit-layer");
    const img = shownImage();
    layer.style.left = img.offsetLeft + "px";
    layer.style.top = img.offsetTop + "px";
    layer.style.width = img.offsetWidth + "px";
    layer.style.height = img.offsetHeight + "px";
    const [W, H] = viewSize();
    layer.setAttribute("viewBox", `0 0 ${W} ${H}`);
  }

  function svg(name, attrs, text) {
    const e = document.createElementNS(SVG_NS, name);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // Where the gauges of a gesture stand now, by id.
  function gestureBoxes() {
    const g = E.gesture;
    if (!g || (g.kind !== "move" && g.kind !== "resize")) return new Map();
    const out = new Map();
    for (const [id, b] of g.starts) {
      out.set(id, g.kind === "move" ? [b[0] + g.dx, b[1] + g.dy, b[2], b[3]] : g.box);
    }
    return out;
  }

  function draw() {
    const layer = byId("edit-layer");
    layer.replaceChildren();
    if (!E.on || !E.layout) return;
    const z = zoom();
    const stroke = 1 / z;
    layer.style.setProperty("--edit-stroke", stroke + "px");
    for (const w of viewWindows()) {
      const o = origin(w);
      layer.appendChild(svg("rect", { class: "edit-window" + (w.section === E.windowSection ? " chosen" : ""),
                                      x: o[0], y: o[1], width: w.pixels[0], height: w.pixels[1] }));
    }
    const moved = gestureBoxes();
    drawHeld(layer, moved);
    const selected = new Set(E.selection);
    for (const g of viewGauges()) {
      const id = gaugeId(g);
      const b = moved.get(id) || viewBox(g);
      const rect = svg("rect", { class: "edit-gauge" + (selected.has(id) ? " selected" : "") + (g.skipped ? " skipped" : ""),
                                 "data-id": id, x: b[0], y: b[1], width: b[2], height: b[3] });
      rect.appendChild(svg("title", {}, `[${g.section}] ${g.key} ${g.name}`));
      layer.appendChild(rect);
    }
    if (E.selection.length === 1) {
      const g = gaugeById(E.selection[0]);
      const b = g && (moved.get(E.selection[0]) || viewBox(g));
      if (b) for (const h of handles(b)) {
        const s = HANDLE_PX / z;
        layer.appendChild(svg("rect", { class: "edit-handle", "data-handle": h.name, x: h.x - s / 2, y: h.y - s / 2,
                                        width: s, height: s }));
      }
    }
    const gesture = E.gesture;
    if (gesture && gesture.guides) {
      const [W, H] = viewSize();
      for (const x of gesture.guides.x) layer.appendChild(svg("line", { class: "edit-guide", x1: x, y1: 0, x2: x, y2: H }));
      for (const y of gesture.guides.y) layer.appendChild(svg("line", { class: "edit-guide", x1: 0, y1: y, x2: W, y2: y }));
    }
    if (gesture && gesture.kind === "band") {
      const r = band(gesture);
      layer.appendChild(svg("rect", { class: "edit-band", x: r[0], y: r[1], width: r[2], height: r[3] }));
    }
  }

  // The pixels of the gauges a move or a resize holds, drawn where they go:
  // the picture shown, cut to each gauge's box and carried to its new one.
  function drawHeld(layer, moved) {
    const g = E.gesture;
    const holding = Boolean(g && (g.kind === "resize" || g.moved));
    document.body.classList.toggle("edit-holding", holding);
    if (!holding) return;
    const [W, H] = viewSize();
    const defs = svg("defs", {});
    layer.appendChild(defs);
    let n = 0;
    for (const [id, from] of g.starts) {
      const to = moved.get(id);
      const clip = svg("clipPath", { id: "edit-held-" + n });
      clip.appendChild(svg("rect", { x: from[0], y: from[1], width: from[2], height: from[3] }));
      defs.appendChild(clip);
      const carry = svg("g", { class: "edit-held", transform: `translate(${to[0]} ${to[1]}) scale(${to[2] / from[2]} ${to[3] / from[3]}) ` +
                                                         `translate(${-from[0]} ${-from[1]})` });
      carry.appendChild(svg("image", { href: shownImage().src, x: 0, y: 0, width: W, height: H, preserveAspectRatio: "none",
                                       "clip-path": `url(#edit-held-${n})` }));
      layer.appendChild(carry);
      ++n;
    }
  }

  function handles(b) {
    const [x, y, w, h] = b;
    return [
      { name: "nw", x, y }, { name: "n", x: x + w / 2, y }, { name: "ne", x: x + w, y },
      { name: "e", x: x + w, y: y + h / 2 }, { name: "se", x: x + w, y: y + h },
      { name: "s", x: x + w / 2, y: y + h }, { name: "sw", x, y: y + h }, { name: "w", x, y: y + h / 2 },
    ];
  }
  function handleAt(p) {
    if (E.selection.length !== 1) return null;
    const g = gaugeById(E.selection[0]);
    const b = g && viewBox(g);
    if (!b) return null;
    const r = HANDLE_PX / zoom();
    return handles(b).find((h) => Math.abs(p.x - h.x) <= r && Math.abs(p.y - h.y) <= r) || null;
  }
  function band(g) {
    return [Math.min(g.p0.x, g.p.x), Math.min(g.p0.y, g.p.y), Math.abs(g.p.x - g.p0.x), Math.abs(g.p.y - g.p0.y)];
  }

  // ---- snapping

  // The nearest of a box's left, centre and right (top, middle, bottom) to the
  // lines of the other gauges of its window, within reach: the shift and the line.
  function snapAxis(box, axis, others, reach) {
    const mine = [box[axis], box[axis] + box[axis + 2] / 2, box[axis] + box[axis + 2]];
    let best = null;
    for (const o of others) {
      for (const line of [o[axis], o[axis] + o[axis + 2] / 2, o[axis] + o[axis + 2]]) {
        for (const m of mine) {
          const d = line - m;
          if (Math.abs(d) <= reach && (!best || Math.abs(d) < Math.abs(best.shift))) best = { shift: d, line };
        }
      }
    }
    return best;
  }
  function gridStep() {
    const on = byId("edit-grid").checked;
    const step = Number(byId("edit-grid-step").value);
    return on && step > 0 ? step : 0;
  }
  // A move's shift after snapping the gauge it holds to the grid (in its
  // window's units) and to the edges and centres of the other gauges.
  function snapMove(gesture) {
    gesture.guides = { x: [], y: [] };
    const g = gaugeById(gesture.primary);
    const w = windowOf(g.section);
    const start = gesture.starts.get(gesture.primary);
    const o = origin(w);
    const step = gridStep();
    if (step) {
      for (const axis of [0, 1]) {
        const key = axis ? "dy" : "dx";
        const units = (start[axis] + gesture[key] - o[axis]) / w.scale[axis];
        gesture[key] = toPixels(w, Math.round(units / step) * step, axis) + o[axis] - start[axis];
      }
    }
    if (!byId("edit-snap").checked) return;
    const others = viewGauges().filter((x) => x.section === g.section && !gesture.starts.has(gaugeId(x))).map(viewBox);
    const box = [start[0] + gesture.dx, start[1] + gesture.dy, start[2], start[3]];
    const reach = SNAP_PX / zoom();
    const sx = snapAxis(box, 0, others, reach);
    const sy = snapAxis(box, 1, others, reach);
    if (sx) { gesture.dx += sx.shift; gesture.guides.x.push(sx.line); }
    if (sy) { gesture.dy += sy.shift; gesture.guides.y.push(sy.line); }
  }

  // A resize's box: the handle's edges follow the pointer; the gauge keeps
  // its proportions unless Shift is held.
  function resizeBox(gesture, p, free) {
    const [x0, y0, w0, h0] = gesture.start;
    // The handle's edges move as far as the pointer has, wherever on the handle it took hold.
    const dx = p.x - gesture.p0.x, dy = p.y - gesture.p0.y;
    let left = x0, top = y0, right = x0 + w0, bottom = y0 + h0;
    const h = gesture.handle;
    if (h.includes("w")) left = Math.min(x0 + dx, right - 1);
    if (h.includes("e")) right = Math.max(x0 + w0 + dx, left + 1);
    if (h.includes("n")) top = Math.min(y0 + dy, bottom - 1);
    if (h.includes("s")) bottom = Math.max(y0 + h0 + dy, top + 1);
    let w = right - left, hh = bottom - top;
    if (!free) {
      const ratio = h0 / w0;
      const byWidth = h === "e" || h === "w" || (h.length === 2 && w / w0 >= hh / h0);
      if (byWidth) hh = w * ratio; else w = hh / ratio;
      if (h.includes("w")) left = right - w;
      if (h.includes("n")) top = bottom - hh;
    }
    return [left, top, w, hh];
  }

  // ---- gestures on the layer

  function onDown(e) {
    if (!E.on || e.button !== 0 || !E.layout) return;
    e.preventDefault();
    e.stopPropagation();
    byId("edit-layer").setPointerCapture(e.pointerId);
    const p = viewPoint(e);
    const handle = handleAt(p);
    if (handle) {
      const g = gaugeById(E.selection[0]);
      E.gesture = { kind: "resize", id: gaugeId(g), handle: handle.name, start: viewBox(g), p0: p,
                    starts: new Map([[gaugeId(g), viewBox(g)]]), box: viewBox(g) };
      return;
    }
    const hit = gaugeAt(p);
    const w = windowAt(p);
    if (w) chooseWindow(w.section);
    if (hit) {
      const id = gaugeId(hit);
      if (e.shiftKey) {
        E.selection = E.selection.includes(id) ? E.selection.filter((x) => x !== id) : E.selection.concat([id]);
        E.gesture = null;
      } else {
        if (!E.selection.includes(id)) E.selection = [id];
        const starts = new Map(E.selection.map((s) => [s, viewBox(gaugeById(s))]).filter(([, b]) => b));
        E.gesture = { kind: "move", primary: id, p0: p, dx: 0, dy: 0, starts, moved: false };
      }
    } else {
      if (!e.shiftKey) E.selection = [];
      E.gesture = { kind: "band", p0: p, p, keep: e.shiftKey ? E.selection.slice() : [] };
    }
    draw();
    status();
  }

  function onMove(e) {
    if (!E.on || !E.layout) return;
    const p = viewPoint(e);
    showPointer(p);
    const g = E.gesture;
    if (!g) {
      byId("edit-layer").style.cursor = handleAt(p) ? cursorOf(handleAt(p).name) : gaugeAt(p) ? "move" : "crosshair";
      return;
    }
    if (g.kind === "move") {
      g.dx = p.x - g.p0.x;
      g.dy = p.y - g.p0.y;
      g.moved = g.moved || Math.abs(g.dx) * zoom() > 2 || Math.abs(g.dy) * zoom() > 2;
      if (!g.moved) { g.dx = 0; g.dy = 0; return; }
      snapMove(g);
    } else if (g.kind === "resize") {
      g.box = resizeBox(g, p, e.shiftKey);
      const step = gridStep();
      g.guides = { x: [], y: [] };
      if (step && e.shiftKey) {
        const w = windowOf(gaugeById(g.id).section);
        g.box = g.box.map((v, i) => toPixels(w, Math.round(toUnits(w, v, i % 2) / step) * step, i % 2));
      }
    } else if (g.kind === "band") {
      g.p = p;
    }
    draw();
    status();
  }

  function onUp(e) {
    const g = E.gesture;
    if (!E.on || !g) return;
    E.gesture = null;
    if (g.kind === "move" && g.moved) {
      // The shift in each window's units, from where the gauges stand when the edit goes out.
      const shifts = [];
      for (const [id, b] of g.starts) {
        const gauge = gaugeById(id);
        const w = windowOf(gauge.section);
        const o = origin(w);
        const x = toUnits(w, b[0] + g.dx - o[0], 0), y = toUnits(w, b[1] + g.dy - o[1], 1);
        shifts.push([id, x - gauge.x, y - gauge.y]);
      }
      edit(() => shifts.map(([id, dx, dy]) => [gaugeById(id), dx, dy]).filter(([x, dx, dy]) => x && (dx || dy))
        .map(([x, dx, dy]) => ({ op: "move", section: x.section, gauge: x.key, x: x.x + dx, y: x.y + dy })));
    } else if (g.kind === "resize") {
      const gauge = gaugeById(g.id);
      const w = windowOf(gauge.section);
      const o = origin(w);
      const [x, y, ww, hh] = [toUnits(w, g.box[0] - o[0], 0), toUnits(w, g.box[1] - o[1], 1),
                              Math.max(1, toUnits(w, g.box[2], 0)), Math.max(1, toUnits(w, g.box[3], 1))];
      const [x0, y0, w0, h0] = unitsOf(gauge);
      const ops = [];
      if (x !== x0 || y !== y0) ops.push({ op: "move", section: gauge.section, gauge: gauge.key, x, y });
      if (ww !== w0 || hh !== h0 || gauge.w === null) ops.push({ op: "resize", section: gauge.section, gauge: gauge.key, w: ww, h: hh });
      if (ww === w0 && hh === h0 && x === x0 && y === y0) ops.length = 0;
      edit(ops);
    } else if (g.kind === "band") {
      const r = band(g);
      const inside = viewGauges().filter((x) => {
        const b = viewBox(x);
        return b[0] < r[0] + r[2] && r[0] < b[0] + b[2] && b[1] < r[1] + r[3] && r[1] < b[1] + b[3];
      }).map(gaugeId);
      E.selection = r[2] * zoom() < 3 && r[3] * zoom() < 3 ? g.keep : Array.from(new Set(g.keep.concat(inside)));
    }
    draw();
    status();
    buildWindowForm();
    e.stopPropagation();
  }

  function cursorOf(handle) {
    return { n: "ns-resize", s: "ns-resize", e: "ew-resize", w: "ew-resize", nw: "nwse-resize", se: "nwse-resize",
             ne: "nesw-resize", sw: "nesw-resize" }[handle];
  }

  // ---- keys

  function selectedGauges() { return E.selection.map(gaugeById).filter(Boolean); }

  function nudge(dx, dy) {
    edit(() => selectedGauges().map((g) => ({ op: "move", section: g.section, gauge: g.key, x: g.x + dx, y: g.y + dy })));
  }

  function removeSelected() {
    // The highest number of a section first: a removal renumbers the gauges after it.
    const ids = E.selection;
    E.selection = [];
    edit(() => ids.map(gaugeById).filter(Boolean).sort((a, b) => a.section.localeCompare(b.section) || b.number - a.number)
      .map((g) => ({ op: "remove", section: g.section, gauge: g.key })));
  }

  function duplicateSelected() {
    edit(() => selectedGauges().map((g) => {
      const [x, y, w, h] = unitsOf(g);
      const op = { op: "add", section: g.section, name: g.name, x: x + DUPLICATE_OFFSET, y: y + DUPLICATE_OFFSET, w, h };
      if (g.parameter) op.parameter = g.parameter;
      return op;
    }), (a) => { E.selection = a.results.map((r) => r.section + "/" + r.gauge); });
  }

  // Keys typed into a field are the field's; a checkbox or a button leaves them to the editor.
  function typing(t) {
    if (!t || !t.tagName) return false;
    if (t.tagName === "INPUT") return !["checkbox", "radio", "button", "submit"].includes(t.type);
    return t.tagName === "SELECT" || t.tagName === "TEXTAREA" || t.isContentEditable;
  }

  function onKey(e) {
    if (typing(e.target)) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (!ctrl && !e.altKey && (e.key === "e" || e.key === "E")) {
      setOn(!E.on);
      e.preventDefault();
      return;
    }
    if (!E.on) return;
    const step = e.shiftKey ? 10 : 1;
    const arrows = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
    if (arrows[e.key] && E.selection.length) {
      nudge(...arrows[e.key]);
    } else if ((e.key === "Delete" || e.key === "Backspace") && E.selection.length) {
      removeSelected();
    } else if (ctrl && (e.key === "d" || e.key === "D")) {
      duplicateSelected();
    } else if (ctrl && (e.key === "z" || e.key === "Z")) {
      post(e.shiftKey ? "/api/redo" : "/api/undo", {});
    } else if (ctrl && (e.key === "y" || e.key === "Y")) {
      post("/api/redo", {});
    } else if (ctrl && (e.key === "s" || e.key === "S")) {
      save(false);
    } else if (e.key === "Escape") {
      E.selection = [];
      draw();
      status();
    } else {
      return;
    }
    e.preventDefault();
  }

  // ---- the status line and the selection's numbers

  function showPointer(p) {
    const w = windowAt(p);
    const out = byId("edit-pointer");
    if (!w) { out.textContent = `${Math.floor(p.x)}, ${Math.floor(p.y)} px`; return; }
    const o = origin(w);
    const px = p.x - o[0], py = p.y - o[1];
    out.textContent = `${w.label} ${Math.floor(px / w.scale[0])}, ${Math.floor(py / w.scale[1])} units · ` +
      `${Math.floor(px)}, ${Math.floor(py)} px`;
  }

  function status() {
    const st = E.live && E.live.edit;
    const badge = byId("edit-state");
    if (st) {
      badge.textContent = st.dirty ? "unsaved edits" : "saved";
      badge.classList.toggle("dirty", st.dirty);
      byId("edit-undo").disabled = !st.undo;
      byId("edit-redo").disabled = !st.redo;
      byId("edit-undo").title = st.undo_label ? "undo " + st.undo_label + " (Ctrl+Z)" : "nothing to undo";
      byId("edit-redo").title = st.redo_label ? "redo " + st.redo_label + " (Ctrl+Shift+Z)" : "nothing to redo";
      if (st.changed_on_disk) showConflict(E.layout ? E.layout.file.path + " changed on disk" : "the file changed on disk");
      else byId("edit-conflict").classList.remove("shown");
    }
    const list = selectedGauges();
    const info = byId("edit-selection");
    const numbers = byId("edit-numbers");
    // Hidden, not taken out: the bar keeps its height, so the panel does not move under the pointer.
    numbers.classList.toggle("edit-invisible", list.length !== 1);
    if (!list.length) {
      info.textContent = "nothing selected: click a gauge, Shift-click or drag a band for more";
      byId("edit-line").textContent = "";
      return;
    }
    if (list.length > 1) {
      info.textContent = `${list.length} gauges selected`;
      byId("edit-line").textContent = "";
      return;
    }
    const g = list[0];
    const file = E.layout.file.path.split(/[\\/]/).pop();
    info.textContent = `[${g.section}] ${g.key} ${g.name} · ${file}:${g.line}` + (g.skipped ? ` · skipped: ${g.skipped}` : "");
    byId("edit-line").textContent = g.text;
    let u = unitsOf(g);
    const moving = gestureBoxes().get(gaugeId(g));
    if (moving) {
      const w = windowOf(g.section);
      const o = origin(w);
      u = [toUnits(w, moving[0] - o[0], 0), toUnits(w, moving[1] - o[1], 1), toUnits(w, moving[2], 0), toUnits(w, moving[3], 1)];
    }
    ["x", "y", "w", "h"].forEach((k, i) => {
      const input = byId("edit-" + k);
      if (document.activeElement !== input) input.value = u[i];
    });
  }

  function numbersChanged() {
    const list = selectedGauges();
    if (list.length !== 1) return;
    const g = list[0];
    const [x0, y0, w0, h0] = unitsOf(g);
    const [x, y, w, h] = ["x", "y", "w", "h"].map((k) => Math.round(Number(byId("edit-" + k).value)));
    if ([x, y, w, h].some((v) => !Number.isFinite(v))) return;
    const ops = [];
    if (x !== x0 || y !== y0) ops.push({ op: "move", section: g.section, gauge: g.key, x, y });
    if (w !== w0 || h !== h0) ops.push({ op: "resize", section: g.section, gauge: g.key, w, h });
    edit(ops);
  }

  // ---- saving

  function save(force) {
    return post("/api/save", { force }, () => { byId("edit-conflict").classList.remove("shown"); say("saved"); });
  }
  function showConflict(text) {
    byId("edit-conflict-text").textContent = text + ": reload it from disk (your edits stay one undo away), or overwrite it";
    byId("edit-conflict").classList.add("shown");
  }

  // ---- the windows strip: the screen and every window, side by side

  function buildWindowsStrip() {
    const strip = byId("edit-windows");
    if (!E.layout) return;
    const tiles = [{ view: "screen", label: "Screen", sub: "every open window", src: null }];
    for (const w of E.layout.windows) {
      tiles.push({ view: w.section, label: w.label, sub: (w.vcockpit ? "virtual cockpit" : w.title || "(no title)") +
                   (w.index < 0 ? " · not shown" : w.vcockpit ? "" : isOpen(w) ? " · open" : " · closed"),
                   src: w.index >= 0 ? "/api/window.png?section=" + encodeURIComponent(w.section) + "&frame=" + E.serial : null });
    }
    strip.replaceChildren();
    for (const t of tiles) {
      const tile = document.createElement("button");
      tile.className = "tile" + (t.view === E.view ? " active" : "");
      tile.dataset.view = t.view;
      if (t.src) {
        const img = document.createElement("img");
        img.src = t.src;
        img.alt = t.label;
        tile.appendChild(img);
      }
      const label = document.createElement("span");
      label.textContent = t.label + " · " + t.sub;
      tile.appendChild(label);
      tile.addEventListener("click", () => {
        E.view = t.view;
        E.selection = [];
        if (t.view !== "screen") chooseWindow(t.view);
        showView();
        draw();
        status();
      });
      strip.appendChild(tile);
    }
  }

  // ---- the windows form

  const WINDOW_KEYS = ["title", "file", "size_mm", "position", "window_pos", "window_size", "visible", "ident",
                       "Background_color"];
  const VC_KEYS = ["size_mm", "pixel_size", "Background_color"];
  const POSITIONS = ["0 top left", "1 top centre", "2 top right", "3 left", "4 centre", "5 right", "6 bottom left",
                     "7 bottom centre", "8 bottom right"];

  function chooseWindow(section) {
    if (E.windowSection === section) return;
    E.windowSection = section;
    buildWindowForm();
  }

  function keyValue(w, key) {
    if (key === "title") return w.title;
    for (const [k, v] of Object.entries(w.keys)) if (k.toLowerCase() === key.toLowerCase()) return v;
    return "";
  }

  function buildWindowForm() {
    const form = byId("edit-window-form");
    if (!E.layout || (form.contains(document.activeElement) && document.activeElement.tagName !== "BUTTON")) return;
    form.replaceChildren();
    const choose = document.createElement("select");
    choose.id = "edit-window-choice";
    for (const w of E.layout.windows) choose.appendChild(new Option(`${w.label} ${w.vcockpit ? "(virtual cockpit)" : w.title}`, w.section));
    if (!windowOf(E.windowSection) && E.layout.windows.length) E.windowSection = E.layout.windows[0].section;
    choose.value = E.windowSection || "";
    choose.addEventListener("change", () => { E.windowSection = choose.value; buildWindowForm(); draw(); });
    const top = document.createElement("div");
    top.className = "row";
    top.appendChild(choose);
    form.appendChild(top);
    const w = windowOf(E.windowSection);
    if (w) {
      for (const key of w.vcockpit ? VC_KEYS : WINDOW_KEYS) {
        const row = document.createElement("label");
        row.className = "edit-key";
        row.appendChild(document.createTextNode(key));
        let input;
        const value = keyValue(w, key);
        if (key === "file") {
          input = document.createElement("select");
          input.appendChild(new Option("(none)", ""));
          for (const f of E.backgrounds) input.appendChild(new Option(f, f));
          if (value && !E.backgrounds.some((f) => f.toLowerCase() === value.toLowerCase())) input.appendChild(new Option(value, value));
          input.value = E.backgrounds.find((f) => f.toLowerCase() === value.toLowerCase()) || value;
        } else if (key === "position") {
          input = document.createElement("select");
          input.appendChild(new Option("(not given)", ""));
          POSITIONS.forEach((p, i) => input.appendChild(new Option(p, String(i))));
          input.value = value;
        } else if (key === "visible") {
          input = document.createElement("select");
          for (const [v, t] of [["", "(not given: open)"], ["1", "1 open"], ["0", "0 closed"]]) input.appendChild(new Option(t, v));
          input.value = value;
        } else {
          input = document.createElement("input");
          input.type = "text";
          input.value = value;
          input.placeholder = "(not given)";
        }
        input.id = "edit-key-" + key.toLowerCase();
        input.dataset.key = key;
        input.addEventListener("change", () => {
          const v = input.value.trim();
          if (v === value) return;
          if (key === "title" && !v) { say("a window keeps its title", true); input.value = value; return; }
          edit([{ op: "set", section: w.section, key, value: v === "" ? null : v }]);
        });
        row.appendChild(input);
        form.appendChild(row);
      }
    }
    const buttons = document.createElement("div");
    buttons.className = "row";
    const add = document.createElement("button");
    add.id = "edit-add-window";
    add.textContent = "add a window";
    add.addEventListener("click", () => {
      const n = E.layout.windows.filter((x) => !x.vcockpit).length;
      edit([{ op: "add_window", title: "Window " + n, size_mm: "400,300", visible: "0" }],
           (a) => { E.windowSection = a.section; });
    });
    buttons.appendChild(add);
    if (w) {
      const remove = document.createElement("button");
      remove.id = "edit-remove-window";
      remove.textContent = "remove " + w.label;
      remove.addEventListener("click", () => {
        if (!window.confirm(`Remove ${w.label} with its ${E.layout.gauges.filter((g) => g.section === w.section).length} gauges?`)) return;
        if (E.view === w.section) E.view = "screen";
        E.selection = [];
        edit([{ op: "remove_window", section: w.section }], () => { E.windowSection = null; });
      });
      buttons.appendChild(remove);
    }
    form.appendChild(buttons);
  }

  // ---- lint

  function buildLint() {
    if (!E.lint) return;
    const list = byId("edit-lint-list");
    byId("edit-lint-count").textContent = E.lint.findings.length ? `${E.lint.findings.length} findings` : "no findings";
    list.replaceChildren();
    for (const f of E.lint.findings) {
      const li = document.createElement("li");
      li.className = f.severity;
      li.textContent = (f.line ? "line " + f.line + ": " : "") + f.what;
      li.addEventListener("click", () => {
        const g = E.layout.gauges.find((x) => x.line === f.line);
        const w = E.layout.windows.find((x) => f.line >= x.line && f.line <= x.last_line);
        if (g) {
          const gw = windowOf(g.section);
          if (!viewBox(g)) E.view = gw.vcockpit || !isOpen(gw) ? g.section : "screen";
          E.selection = [gaugeId(g)];
        }
        if (w) chooseWindow(w.section);
        showView();
        draw();
        status();
      });
      list.appendChild(li);
    }
  }

  // ---- the gauge picker

  async function loadPicker() {
    if (E.catalog) return;
    const [gauges, backgrounds] = await Promise.all([request("/api/gauges"), request("/api/backgrounds")]);
    if (backgrounds.status === 200) E.backgrounds = backgrounds.body.files;
    if (gauges.status !== 200) return;
    E.catalog = gauges.body;
    const box = byId("edit-picker-list");
    box.replaceChildren();
    for (const m of E.catalog.modules) {
      const head = document.createElement("div");
      head.className = "edit-module";
      head.textContent = m.name + (m.error ? ": " + m.error : "");
      box.appendChild(head);
      for (const g of E.catalog.gauges.filter((x) => x.module === m.name)) {
        const item = document.createElement("div");
        item.className = "edit-pick";
        item.dataset.name = g.name;
        const img = document.createElement("img");
        img.src = g.picture;
        img.alt = g.name;
        img.draggable = false;
        item.appendChild(img);
        const text = document.createElement("div");
        const reads = g.reads.map((r) => r.name || "token " + r.token).join(", ");
        text.innerHTML = `<b></b><small></small>`;
        text.querySelector("b").textContent = g.gauge;
        text.querySelector("small").textContent = ` ${g.size[0]} × ${g.size[1]} units` + (reads ? " · reads " + reads : "");
        item.appendChild(text);
        if (g.parameter === "window ident") {
          const choose = document.createElement("select");
          choose.className = "edit-parameter";
          choose.title = "the window it shows and hides";
          choose.addEventListener("pointerdown", (e) => e.stopPropagation());
          item.appendChild(choose);
        }
        item.addEventListener("pointerdown", (e) => startPick(e, g, item));
        box.appendChild(item);
      }
    }
    buildParameterChoices();
  }

  // A window button's parameter: one of the panel's window idents.
  function buildParameterChoices() {
    if (!E.layout) return;
    const windows = E.layout.windows.filter((w) => !w.vcockpit && w.ident !== undefined && w.ident !== null);
    for (const choose of document.querySelectorAll("#edit-picker .edit-parameter")) {
      const was = choose.value;
      choose.replaceChildren();
      for (const w of windows) choose.appendChild(new Option(`${w.ident} ${w.label} ${w.title}`, String(w.ident)));
      if (windows.some((w) => String(w.ident) === was)) choose.value = was;
    }
  }

  // A gauge dragged from the picker: a ghost follows the pointer, and a
  // release over a window adds it there, its top left corner at the pointer.
  function startPick(e, g, item) {
    if (e.button !== 0) return;
    e.preventDefault();
    const ghost = document.createElement("img");
    ghost.src = g.picture;
    ghost.className = "edit-ghost";
    document.body.appendChild(ghost);
    const follow = (ev) => { ghost.style.left = ev.clientX + 4 + "px"; ghost.style.top = ev.clientY + 4 + "px"; };
    follow(e);
    const up = (ev) => {
      document.removeEventListener("pointermove", follow);
      document.removeEventListener("pointerup", up);
      ghost.remove();
      const r = shownImage().getBoundingClientRect();
      if (ev.clientX < r.left || ev.clientY < r.top || ev.clientX >= r.right || ev.clientY >= r.bottom) return;
      const p = viewPoint(ev);
      const w = windowAt(p);
      if (!w) { say("drop a gauge on a window", true); return; }
      const o = origin(w);
      const width = g.size[0];
      const height = Math.max(1, Math.round(width * w.scale[0] * g.native[1] / g.native[0] / w.scale[1]));
      // The unit under the pointer: the gauge's top left corner.
      const op = { op: "add", section: w.section, name: g.name, x: Math.floor((p.x - o[0]) / w.scale[0]),
                   y: Math.floor((p.y - o[1]) / w.scale[1]), w: width, h: height };
      const parameter = item.querySelector(".edit-parameter");
      if (parameter && parameter.value) op.parameter = parameter.value;
      edit([op], (a) => { E.selection = [a.section + "/" + a.gauge]; });
    };
    document.addEventListener("pointermove", follow);
    document.addEventListener("pointerup", up);
  }

  // ---- the mode

  function setOn(on) {
    E.on = on;
    document.body.classList.toggle("editing", on);
    byId("edit-toggle").classList.toggle("active", on);
    byId("edit-toggle").setAttribute("aria-pressed", String(on));
    if (on) {
      refresh().then(loadPicker).then(buildWindowForm);
    } else {
      E.gesture = null;
      showView();
      draw();
    }
  }

  function build() {
    const header = document.querySelector("header");
    const toggle = document.createElement("button");
    toggle.id = "edit-toggle";
    toggle.textContent = "Edit (E)";
    toggle.title = "edit the panel: move, resize, add and remove gauges and windows";
    toggle.addEventListener("click", () => setOn(!E.on));
    header.insertBefore(toggle, byId("status"));

    const bar = document.createElement("div");
    bar.id = "edit-bar";
    bar.className = "edit-only";
    bar.innerHTML = `
      <div class="row">
        <button id="edit-undo" title="Ctrl+Z">undo</button>
        <button id="edit-redo" title="Ctrl+Shift+Z">redo</button>
        <button id="edit-save" title="Ctrl+S">save</button>
        <span id="edit-state"></span>
        <label><input type="checkbox" id="edit-grid"> grid</label>
        <input type="number" id="edit-grid-step" value="10" min="1" title="the grid's step, in window units">
        <label><input type="checkbox" id="edit-snap" checked> snap to gauges</label>
        <span id="edit-message"></span>
      </div>
      <div class="row">
        <span id="edit-pointer"></span>
        <span id="edit-selection"></span>
        <span id="edit-numbers">x <input type="number" id="edit-x"> y <input type="number" id="edit-y">
          w <input type="number" id="edit-w" min="1"> h <input type="number" id="edit-h" min="1"></span>
      </div>
      <code id="edit-line"></code>
      <div id="edit-conflict"><span id="edit-conflict-text"></span>
        <button id="edit-reload">reload from disk</button> <button id="edit-overwrite">overwrite</button></div>`;
    header.insertAdjacentElement("afterend", bar);

    const stage = byId("stage");
    const column = document.createElement("div");
    column.id = "edit-column";
    stage.parentNode.insertBefore(column, stage);
    column.appendChild(stage);
    const strip = document.createElement("div");
    strip.id = "edit-windows";
    strip.className = "edit-only";
    column.appendChild(strip);
    const single = document.createElement("img");
    single.id = "edit-window";
    single.className = "edit-hidden";
    single.alt = "one window of the panel";
    single.draggable = false;
    stage.appendChild(single);
    const layer = document.createElementNS(SVG_NS, "svg");
    layer.id = "edit-layer";
    stage.appendChild(layer);

    const aside = document.querySelector("aside");
    const side = document.createElement("div");
    side.className = "edit-only";
    side.innerHTML = `
      <details open id="edit-lint"><summary>Lint: <span id="edit-lint-count"></span></summary><ul id="edit-lint-list"></ul></details>
      <details open id="edit-windows-details"><summary>Window</summary><div id="edit-window-form"></div></details>
      <details open id="edit-picker"><summary>Gauges: drag one onto a window</summary><div id="edit-picker-list"></div></details>`;
    aside.insertBefore(side, aside.firstChild);

    byId("edit-undo").addEventListener("click", () => post("/api/undo", {}));
    byId("edit-redo").addEventListener("click", () => post("/api/redo", {}));
    byId("edit-save").addEventListener("click", () => save(false));
    byId("edit-overwrite").addEventListener("click", () => save(true));
    byId("edit-reload").addEventListener("click", () => post("/api/revert", {}, () => byId("edit-conflict").classList.remove("shown")));
    for (const k of ["x", "y", "w", "h"]) byId("edit-" + k).addEventListener("change", numbersChanged);
    for (const id of ["edit-grid", "edit-grid-step", "edit-snap"]) byId(id).addEventListener("change", draw);
    layer.addEventListener("pointerdown", onDown);
    layer.addEventListener("pointermove", onMove);
    layer.addEventListener("pointerup", onUp);
    layer.addEventListener("pointercancel", () => { E.gesture = null; draw(); });
    document.addEventListener("keydown", onKey);
    byId("screen").addEventListener("load", placeLayer);
    new ResizeObserver(() => { placeLayer(); draw(); }).observe(stage);

    // Unsaved edits live in the server's session and survive a reload of the
    // page; leaving the page with them asks first.
    window.addEventListener("beforeunload", (e) => {
      if (E.live && E.live.edit && E.live.edit.dirty) {
        e.preventDefault();
        e.returnValue = "";
      }
    });
    window.addEventListener("preview-live", (e) => {
      E.live = e.detail.live;
      const st = E.live.edit;
      document.body.dataset.editSerial = st ? String(st.serial) : "";
      if (!E.on) { if (st) status(); return; }
      if (st && (st.serial !== E.serial || E.live.generation !== E.generation)) {
        if (!E.refreshing) {
          E.refreshing = true;
          queue(async () => { E.refreshing = false; await refresh(); });
        }
      } else {
        status();
      }
      if (E.view !== "screen") loadWindowPicture();
    });
  }

  build();
})();
