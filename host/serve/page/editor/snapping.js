// Where a drag of the editor lands: a moved gauge snaps to the grid (in its
// window's units) and to the edges and centres of the other gauges of its
// window; a resized one keeps its proportions unless Shift is held.
import { toPixels, toUnits } from "../units.js";
import { gaugeById, gaugeId, origin, viewBox, viewGauges, windowOf } from "./model.js";

// The nearest of a box's left, centre and right (top, middle, bottom) to the
// lines of the other boxes, within reach: the shift and the line; null where
// none is within reach.
export function snapAxis(box, axis, others, reach) {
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

// A move's shift (gesture.dx, dy, view pixels) after snapping the gauge it
// holds to a grid of `step` units (0: none) and, with `snap`, to the other
// gauges within `reach` view pixels; gesture.guides the lines it snapped to.
export function snapMove(gesture, { step, snap, reach }) {
  gesture.guides = { x: [], y: [] };
  const g = gaugeById(gesture.primary);
  const w = windowOf(g.section);
  const start = gesture.starts.get(gesture.primary);
  const o = origin(w);
  if (step) {
    for (const axis of [0, 1]) {
      const key = axis ? "dy" : "dx";
      const units = (start[axis] + gesture[key] - o[axis]) / w.scale[axis];
      gesture[key] = toPixels(w, Math.round(units / step) * step, axis) + o[axis] - start[axis];
    }
  }
  if (!snap) return;
  const others = viewGauges().filter((x) => x.section === g.section && !gesture.starts.has(gaugeId(x))).map(viewBox);
  const box = [start[0] + gesture.dx, start[1] + gesture.dy, start[2], start[3]];
  const sx = snapAxis(box, 0, others, reach);
  const sy = snapAxis(box, 1, others, reach);
  if (sx) { gesture.dx += sx.shift; gesture.guides.x.push(sx.line); }
  if (sy) { gesture.dy += sy.shift; gesture.guides.y.push(sy.line); }
}

// A resize's box: the handle's edges follow the pointer p, never past the
// opposite edge; the gauge keeps its proportions unless `free`.
export function resizeBox(gesture, p, free) {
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

// A box of window w's view pixels on a grid of `step` units, each number alone.
export const boxOnGrid = (w, box, step) => box.map((v, i) => toPixels(w, Math.round(toUnits(w, v, i % 2) / step) * step, i % 2));
