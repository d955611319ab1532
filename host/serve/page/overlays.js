// What the side panel's overlays draw over the screen: each gauge's click
// areas, its needles' calibration points and rays, its element boxes; each
// with its label where there is room (labels.js).
import { $, el } from "./dom.js";
import { api } from "./transport.js";
import { session } from "./state.js";
import { view } from "./stream.js";
import { gaugeMap } from "./units.js";
import { labelPlacer, inBox } from "./labels.js";

let crowdedLabels = [];

export function showCrowdedLabels(p) {
  for (const c of crowdedLabels) c.text.classList.toggle("near", inBox(p, c.box));
}

function labeller() {
  const place = labelPlacer();
  return (group, cls, text, x, y, w, h) => {
    const at = place(text, x, y, w, h);
    const t = el("svg:text", { class: cls + (at.crowded ? " crowded" : ""), x: at.x, y: at.y }, text);
    if (at.crowded) crowdedLabels.push({ text: t, box: { x0: x, y0: y, x1: x + w, y1: y + h } });
    group.appendChild(t);
  };
}

const shown = () => ({ mouse: $("ov-mouse").checked, needles: $("ov-needles").checked, elements: $("ov-elements").checked });

export function drawOverlay() {
  const { desc, live, elementState } = session;
  const svg = $("overlay");
  const show = shown();
  const wanted = show.mouse || show.needles || show.elements;
  if (!wanted && !svg.firstChild) return;  // nothing drawn, nothing to draw
  svg.replaceChildren();
  crowdedLabels = [];
  if (!desc || !desc.screen || view.alone) return;
  svg.setAttribute("viewBox", `0 0 ${desc.screen.width} ${desc.screen.height}`);
  if (!wanted) return;
  const addLabel = labeller();
  const openWindows = new Set((live && live.windows || []).filter((w) => w.visible).map((w) => w.number));
  // What a window shows is cut where a later open window lies over it.
  const defs = el("svg:defs");
  svg.appendChild(defs);
  const clipOf = new Map();
  desc.windows.forEach((w, i) => {
    const over = desc.windows.slice(i + 1).filter((o) => openWindows.has(o.number));
    if (!over.length) return;
    let d = `M0,0H${desc.screen.width}V${desc.screen.height}H0Z`;
    for (const o of over) d += `M${o.box[0]},${o.box[1]}h${o.box[2]}v${o.box[3]}h${-o.box[2]}Z`;
    defs.appendChild(el("svg:clipPath", { id: "under-" + w.number }, el("svg:path", { d, "clip-rule": "evenodd" })));
    clipOf.set(w.number, "url(#under-" + w.number + ")");
  });
  desc.gauges.forEach((g, gi) => {
    const m = gaugeMap(g);
    const group = el("svg:g", { class: "gauge", "data-gauge": g.name, "data-window": g.window });
    if (clipOf.has(g.window)) group.setAttribute("clip-path", clipOf.get(g.window));
    if (!openWindows.has(g.window)) group.classList.add("closed-window");
    if (show.mouse) {
      g.regions.forEach((r, ri) => {
        if (ri === 0 && !r.tooltip) return;
        group.appendChild(el("svg:rect", { class: "mouse-region", x: m.x(r.box[0]), y: m.y(r.box[1]), width: m.w(r.box[2]), height: m.h(r.box[3]) },
          el("svg:title", {}, `${g.name} region ${ri}: tooltip ${r.tooltip || "none"}${r.tooltip_text ? " (" + r.tooltip_text + ")" : ""}`)));
        if (r.tooltip) addLabel(group, "mouse-region-label", "tip " + r.tooltip, m.x(r.box[0]), m.y(r.box[1]), m.w(r.box[2]), m.h(r.box[3]));
      });
      g.children.forEach((c, ci) => {
        const b = c.active;
        const clipped = b[2] !== c.box[2] || b[3] !== c.box[3];
        const what = c.event !== null ? `event ${c.event}${c.event_name ? " " + c.event_name : ""}` : (c.function ? "mouse function" : "nothing");
        const tip = g.regions[c.region] ? g.regions[c.region].tooltip : 0;
        group.appendChild(el("svg:rect", { class: "mouse-child" + (clipped ? " clipped" : ""), "data-child": ci,
                                           x: m.x(b[0]), y: m.y(b[1]), width: m.w(b[2]), height: m.h(b[3]) },
          el("svg:title", {}, `${g.name} child ${ci}: cursor ${c.cursor}, tooltip ${tip || "none"}, ${what}, flags ${c.flags.join(" ") || "none"}` +
                              (clipped ? " (cut to its region)" : ""))));
        addLabel(group, "mouse-child-label", `${c.cursor} ${c.event !== null ? c.event : (c.function ? "fn" : "")}`,
                 m.x(b[0]), m.y(b[1]), m.w(b[2]), m.h(b[3]));
      });
    }
    if (show.needles) {
      for (const n of g.needles) {
        const px = m.x(n.pivot[0]), py = m.y(n.pivot[1]);
        for (const p of n.points) {
          group.appendChild(el("svg:line", { class: "needle-ray", x1: px, y1: py, x2: m.x(p.x), y2: m.y(p.y) }));
          group.appendChild(el("svg:circle", { class: "needle-point", cx: m.x(p.x), cy: m.y(p.y), r: 3 }));
          addLabel(group, "needle-label", String(p.value), m.x(p.x) - 3, m.y(p.y) - 3, 6, 6);
        }
        group.appendChild(el("svg:circle", { class: "needle-pivot", cx: px, cy: py, r: 4 }));
      }
    }
    if (show.elements) {
      const states = elementState && elementState.gauges[gi] ? elementState.gauges[gi].elements : [];
      for (const e of g.elements) {
        const s = states[e.index];
        const off = s && s.offset ? s.offset : [0, 0];
        group.appendChild(el("svg:rect", { class: "element-box" + (s && !s.drawn ? " hidden-element" : ""),
                                           x: m.x(e.box[0] + off[0]), y: m.y(e.box[1] + off[1]), width: m.w(e.box[2]), height: m.h(e.box[3]) },
          el("svg:title", {}, `${g.name} ${e.ref}`)));
        if (e.index > 0) addLabel(group, "element-label", e.ref, m.x(e.box[0] + off[0]), m.y(e.box[1] + off[1]), m.w(e.box[2]), m.h(e.box[3]));
      }
    }
    svg.appendChild(group);
  });
}

// The element boxes move with what the gauges show: their state is read
// again each time the overlay is drawn.
export async function readElementState() {
  if ($("ov-elements").checked) session.elementState = await api("/api/state").catch(() => session.elementState);
}

export function startOverlays() {
  for (const id of ["ov-mouse", "ov-needles", "ov-elements"]) $(id).addEventListener("change", async () => {
    if ($("ov-elements").checked) session.elementState = await api("/api/state").catch(() => null);
    drawOverlay();
  });
}
