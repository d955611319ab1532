// The editor's forms: the strip of windows (the screen and every window,
// side by side), the form of one window's keys, the list of lint's findings,
// the picker of gauges (dragged onto a window) and the selection's numbers.
import { $, el } from "../dom.js";
import { request, picture } from "../transport.js";
import { session } from "../state.js";
import { E, hooks, addEdit, gaugeId, isOpen, keyValue, numbersEdits, selectedGauges, viewBox, windowAt, windowOf }
  from "./model.js";

// ---- the windows strip

export function buildWindowsStrip() {
  const strip = $("edit-windows");
  if (!E.layout) return;
  const tiles = [{ view: "screen", label: "Screen", sub: "every open window", src: null }];
  for (const w of E.layout.windows) {
    tiles.push({ view: w.section, label: w.label, sub: (w.vcockpit ? "virtual cockpit" : w.title || "(no title)") +
                 (w.index < 0 ? " · not shown" : w.vcockpit ? "" : isOpen(w) ? " · open" : " · closed"),
                 src: w.index >= 0 ? picture("/api/window.png?section=" + encodeURIComponent(w.section) + "&frame=" + E.serial) : null });
  }
  strip.replaceChildren();
  for (const t of tiles) {
    const tile = el("button", { class: "tile" + (t.view === E.view ? " active" : ""), "data-view": t.view },
                    t.src ? el("img", { src: t.src, alt: t.label }) : null, el("span", {}, t.label + " · " + t.sub));
    tile.addEventListener("click", () => {
      E.view = t.view;
      E.selection = [];
      if (t.view !== "screen") chooseWindow(t.view);
      hooks.showView();
      hooks.draw();
      hooks.status();
    });
    strip.appendChild(tile);
  }
}

// ---- the windows form: the keys /api/panel names for the kind of section

export function chooseWindow(section) {
  if (E.windowSection === section) return;
  E.windowSection = section;
  buildWindowForm();
}

function keyInput(w, key, value) {
  const positions = session.desc.window_positions;
  let input;
  if (key === "file") {
    input = el("select", {}, el("option", { value: "" }, "(none)"));
    for (const f of E.backgrounds) input.appendChild(new Option(f, f));
    if (value && !E.backgrounds.some((f) => f.toLowerCase() === value.toLowerCase())) input.appendChild(new Option(value, value));
    input.value = E.backgrounds.find((f) => f.toLowerCase() === value.toLowerCase()) || value;
  } else if (key === "position") {
    input = el("select", {}, el("option", { value: "" }, "(not given)"));
    positions.forEach((p, i) => input.appendChild(new Option(`${i} ${p}`, String(i))));
    input.value = value;
  } else if (key === "visible") {
    input = el("select");
    for (const [v, t] of [["", "(not given: open)"], ["1", "1 open"], ["0", "0 closed"]]) input.appendChild(new Option(t, v));
    input.value = value;
  } else {
    input = el("input", { type: "text", placeholder: "(not given)" });
    input.value = value;
  }
  input.id = "edit-key-" + key.toLowerCase();
  input.dataset.key = key;
  input.addEventListener("change", () => {
    const v = input.value.trim();
    if (v === value) return;
    if (key === "title" && !v) { hooks.say("a window keeps its title", true); input.value = value; return; }
    hooks.edit([{ op: "set", section: w.section, key, value: v === "" ? null : v }]);
  });
  return input;
}

export function buildWindowForm() {
  const form = $("edit-window-form");
  if (!E.layout || (form.contains(document.activeElement) && document.activeElement.tagName !== "BUTTON")) return;
  form.replaceChildren();
  const choose = el("select", { id: "edit-window-choice" });
  for (const w of E.layout.windows) choose.appendChild(new Option(`${w.label} ${w.vcockpit ? "(virtual cockpit)" : w.title}`, w.section));
  if (!windowOf(E.windowSection) && E.layout.windows.length) E.windowSection = E.layout.windows[0].section;
  choose.value = E.windowSection || "";
  choose.addEventListener("change", () => { E.windowSection = choose.value; buildWindowForm(); hooks.draw(); });
  form.appendChild(el("div", { class: "row" }, choose));
  const w = windowOf(E.windowSection);
  if (w) {
    const keys = session.desc.window_keys;
    for (const key of w.vcockpit ? keys.vcockpit : keys.window) {
      form.appendChild(el("label", { class: "edit-key" }, key, keyInput(w, key, keyValue(w, key))));
    }
  }
  const buttons = el("div", { class: "row" });
  const add = el("button", { id: "edit-add-window" }, "add a window");
  add.addEventListener("click", () => {
    const n = E.layout.windows.filter((x) => !x.vcockpit).length;
    hooks.edit([{ op: "add_window", title: "Window " + n, size_mm: "400,300", visible: "0" }],
               (a) => { E.windowSection = a.section; });
  });
  buttons.appendChild(add);
  if (w) {
    const remove = el("button", { id: "edit-remove-window" }, "remove " + w.label);
    remove.addEventListener("click", () => {
      if (!window.confirm(`Remove ${w.label} with its ${E.layout.gauges.filter((g) => g.section === w.section).length} gauges?`)) return;
      if (E.view === w.section) E.view = "screen";
      E.selection = [];
      hooks.edit([{ op: "remove_window", section: w.section }], () => { E.windowSection = null; });
    });
    buttons.appendChild(remove);
  }
  form.appendChild(buttons);
}

// ---- lint

export function buildLint() {
  if (!E.lint) return;
  const list = $("edit-lint-list");
  $("edit-lint-count").textContent = E.lint.findings.length ? `${E.lint.findings.length} findings` : "no findings";
  list.replaceChildren();
  for (const f of E.lint.findings) {
    const li = el("li", { class: f.severity }, (f.line ? "line " + f.line + ": " : "") + f.what);
    li.addEventListener("click", () => {
      const g = E.layout.gauges.find((x) => x.line === f.line);
      const w = E.layout.windows.find((x) => f.line >= x.line && f.line <= x.last_line);
      if (g) {
        const gw = windowOf(g.section);
        if (!viewBox(g)) E.view = gw.vcockpit || !isOpen(gw) ? g.section : "screen";
        E.selection = [gaugeId(g)];
      }
      if (w) chooseWindow(w.section);
      hooks.showView();
      hooks.draw();
      hooks.status();
    });
    list.appendChild(li);
  }
}

// ---- the gauge picker

export async function loadPicker() {
  if (E.catalog) return;
  const [gauges, backgrounds] = await Promise.all([request("/api/gauges"), request("/api/backgrounds")]);
  if (backgrounds.status === 200) E.backgrounds = backgrounds.body.files;
  if (gauges.status !== 200) return;
  E.catalog = gauges.body;
  const box = $("edit-picker-list");
  box.replaceChildren();
  for (const m of E.catalog.modules) {
    box.appendChild(el("div", { class: "edit-module" }, m.name + (m.error ? ": " + m.error : "")));
    for (const g of E.catalog.gauges.filter((x) => x.module === m.name)) {
      const reads = g.reads.map((r) => r.name || "token " + r.token).join(", ");
      const item = el("div", { class: "edit-pick", "data-name": g.name },
                      el("img", { src: picture(g.picture), alt: g.name, draggable: "false" }),
                      el("div", {}, el("b", {}, g.gauge), el("small", {}, ` ${g.size[0]} × ${g.size[1]} units` + (reads ? " · reads " + reads : ""))));
      if (g.parameter === "window ident") {
        const choose = el("select", { class: "edit-parameter", title: "the window it shows and hides" });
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
export function buildParameterChoices() {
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
  const ghost = el("img", { src: picture(g.picture), class: "edit-ghost" });
  document.body.appendChild(ghost);
  const follow = (ev) => { ghost.style.left = ev.clientX + 4 + "px"; ghost.style.top = ev.clientY + 4 + "px"; };
  follow(e);
  const up = (ev) => {
    document.removeEventListener("pointermove", follow);
    document.removeEventListener("pointerup", up);
    ghost.remove();
    const r = hooks.shownImage().getBoundingClientRect();
    if (ev.clientX < r.left || ev.clientY < r.top || ev.clientX >= r.right || ev.clientY >= r.bottom) return;
    const p = hooks.viewPoint(ev);
    const w = windowAt(p);
    if (!w) { hooks.say("drop a gauge on a window", true); return; }
    const op = addEdit(g, w, p);
    const parameter = item.querySelector(".edit-parameter");
    if (parameter && parameter.value) op.parameter = parameter.value;
    hooks.edit([op], (a) => { E.selectAfter = [a.section + "/" + a.gauge]; });
  };
  document.addEventListener("pointermove", follow);
  document.addEventListener("pointerup", up);
}

// ---- the selection's numbers

export function numbersChanged() {
  const list = selectedGauges();
  if (list.length !== 1) return;
  const values = ["x", "y", "w", "h"].map((k) => Math.round(Number($("edit-" + k).value)));
  if (values.some((v) => !Number.isFinite(v))) return;
  hooks.edit(numbersEdits(list[0], values));
}
