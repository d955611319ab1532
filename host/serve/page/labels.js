// Where the overlays' labels stand: beside their box where there is room,
// never over another label; one that finds no room is crowded, and shows
// while the pointer is over its box.

// The overlay's font, in screen pixels.
export const LABEL_HEIGHT = 11;
export const LABEL_CHAR_WIDTH = 6.6;

const overlaps = (a, b) => a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;

export function labelPlacer() {
  const placed = [];
  // The place of a label of `text` for the box x, y, w, h: { x, y } of its
  // baseline's start, and crowded where every spot was taken (it then stands
  // at the first).
  return function place(text, x, y, w, h) {
    const width = text.length * LABEL_CHAR_WIDTH + 2;
    // Below the box, above it, to its right, inside its top left corner.
    const spots = [[x, y + h + LABEL_HEIGHT], [x, y - 2], [x + w + 2, y + LABEL_HEIGHT], [x + 2, y + LABEL_HEIGHT]];
    for (const [lx, ly] of spots) {
      const r = { x0: lx, y0: ly - LABEL_HEIGHT, x1: lx + width, y1: ly + 2 };
      if (placed.some((p) => overlaps(p, r))) continue;
      placed.push(r);
      return { x: lx, y: ly, crowded: false };
    }
    return { x: spots[0][0], y: spots[0][1], crowded: true };
  };
}

// Whether a point of the screen lies in a box { x0, y0, x1, y1 } (its right
// and bottom edges outside).
export const inBox = (p, b) => p.x >= b.x0 && p.x < b.x1 && p.y >= b.y0 && p.y < b.y1;
