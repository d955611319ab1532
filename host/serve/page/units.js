// The page's numbers and their units: a window's design units (its size_mm)
// and the pixels of the picture shown, a gauge's own pixels, the screen's
// size as the user types it.

// View pixels of a window to its units (rounded: the file holds whole
// units), and back; `axis` 0 is x, 1 is y.
export const toUnits = (w, px, axis) => Math.round(px / w.scale[axis]);
export const toPixels = (w, units, axis) => units * w.scale[axis];

// The unit under a point: the one it lies in, not the nearest.
export const unitAt = (w, px, axis) => Math.floor(px / w.scale[axis]);

// A gauge's own pixels (its native size) to the screen's, as /api/panel
// places it (box: x, y, w, h on the screen).
export function gaugeMap(g) {
  const sx = g.box[2] / g.native[0], sy = g.box[3] / g.native[1];
  return { x: (x) => g.box[0] + x * sx, y: (y) => g.box[1] + y * sy, w: (w) => w * sx, h: (h) => h * sy };
}

// The simulator's screen as typed: "1920x1080" (x, X or ×, spaces around it),
// or empty for the main panel's size ({ width: 0, height: 0 }); null for
// anything else.
export function parseScreenSize(text) {
  text = text.trim();
  if (text === "") return { width: 0, height: 0 };
  const m = /^(\d+)\s*[xX×]\s*(\d+)$/.exec(text);
  return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
}

// "[Window07]": a window's section by its number.
export const windowLabel = (n) => "[Window" + String(n).padStart(2, "0") + "]";
