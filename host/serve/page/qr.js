// A QR code of a text, for a tablet's camera to open a window's address:
// byte mode (the text as UTF-8), error correction level M, the smallest
// version (1..kLongestVersion) that holds it, and the mask with the lowest
// penalty. qrMatrix gives the modules (rows of booleans, true = dark);
// qrSvg draws them with a quiet zone of four modules.

// Level M's blocks per version: [error codewords per block, blocks in
// group 1, data codewords per block of group 1, blocks in group 2, data
// codewords per block of group 2].
const kBlocksM = [
  null,
  [10, 1, 16, 0, 0], [16, 1, 28, 0, 0], [26, 1, 44, 0, 0], [18, 2, 32, 0, 0],
  [24, 2, 43, 0, 0], [16, 4, 27, 0, 0], [18, 4, 31, 0, 0], [22, 2, 38, 2, 39],
  [22, 3, 36, 2, 37], [26, 4, 43, 1, 44], [30, 1, 50, 4, 51], [22, 6, 36, 2, 37],
  [22, 8, 37, 1, 38], [24, 4, 40, 5, 41], [24, 5, 41, 5, 42], [28, 7, 45, 3, 46],
  [28, 10, 46, 1, 47], [26, 9, 43, 4, 44], [26, 3, 44, 11, 45], [26, 3, 41, 13, 42],
];
export const kLongestVersion = kBlocksM.length - 1;

// Alignment pattern centres per version.
const kAlign = [
  null, [], [6, 18], [6, 22], [6, 26], [6, 30], [6, 34], [6, 22, 38], [6, 24, 42], [6, 26, 46],
  [6, 28, 50], [6, 30, 54], [6, 32, 58], [6, 34, 62], [6, 26, 46, 66], [6, 26, 48, 70],
  [6, 26, 50, 74], [6, 30, 54, 78], [6, 30, 56, 82], [6, 30, 58, 86], [6, 34, 62, 90],
];

const kLevelM = 0b00;  // the format's two bits of level M

// GF(256) under x^8 + x^4 + x^3 + x^2 + 1.
const EXP = new Uint8Array(512), LOG = new Uint8Array(256);
for (let i = 0, x = 1; i < 255; i++, x = (x << 1) ^ (x & 0x80 ? 0x11d : 0)) {
  EXP[i] = x;
  LOG[x] = i;
}
for (let i = 255; i < 512; i++) EXP[i] = EXP[i - 255];
const mul = (a, b) => (a && b ? EXP[LOG[a] + LOG[b]] : 0);

function generator(degree) {
  let g = [1];
  for (let i = 0; i < degree; i++) {
    const next = new Array(g.length + 1).fill(0);
    for (let j = 0; j < g.length; j++) {
      next[j] ^= g[j];
      next[j + 1] ^= mul(g[j], EXP[i]);
    }
    g = next;
  }
  return g;
}

function errorWords(data, degree) {
  const g = generator(degree);
  const rest = new Array(degree).fill(0);
  for (const byte of data) {
    const factor = byte ^ rest.shift();
    rest.push(0);
    for (let i = 0; i < degree; i++) rest[i] ^= mul(g[i + 1], factor);
  }
  return rest;
}

const dataCapacity = (v) => { const b = kBlocksM[v]; return b[1] * b[2] + b[3] * b[4]; };

// The data codewords: mode, count, bytes, terminator, padding.
function dataWords(bytes, version) {
  const bits = [];
  const put = (value, n) => { for (let i = n - 1; i >= 0; i--) bits.push((value >>> i) & 1); };
  put(0b0100, 4);
  put(bytes.length, version < 10 ? 8 : 16);
  for (const b of bytes) put(b, 8);
  const capacity = dataCapacity(version) * 8;
  put(0, Math.min(4, capacity - bits.length));
  while (bits.length % 8) bits.push(0);
  const words = [];
  for (let i = 0; i < bits.length; i += 8) words.push(bits.slice(i, i + 8).reduce((a, b) => (a << 1) | b, 0));
  for (let pad = 0; words.length < capacity / 8; pad++) words.push(pad % 2 ? 0x11 : 0xec);
  return words;
}

// The blocks' data and error codewords, interleaved.
function codewords(data, version) {
  const [ec, n1, k1, n2, k2] = kBlocksM[version];
  const blocks = [];
  let at = 0;
  for (let i = 0; i < n1 + n2; i++) {
    const k = i < n1 ? k1 : k2;
    const d = data.slice(at, at + k);
    at += k;
    blocks.push({ d, e: errorWords(d, ec) });
  }
  const out = [];
  for (let i = 0; i < Math.max(k1, k2); i++) for (const b of blocks) if (i < b.d.length) out.push(b.d[i]);
  for (let i = 0; i < ec; i++) for (const b of blocks) out.push(b.e[i]);
  return out;
}

// BCH codes of the format (15 bits) and version (18 bits) information.
function bch(value, poly, polyBits, shift) {
  let v = value << shift;
  for (let i = 31 - Math.clz32(v); i >= polyBits - 1; i--) if ((v >>> i) & 1) v ^= poly << (i - (polyBits - 1));
  return (value << shift) | v;
}
const formatBits = (mask) => bch((kLevelM << 3) | mask, 0x537, 11, 10) ^ 0x5412;
const versionBits = (version) => bch(version, 0x1f25, 13, 12);

const kMasks = [
  (r, c) => (r + c) % 2 === 0,
  (r) => r % 2 === 0,
  (r, c) => c % 3 === 0,
  (r, c) => (r + c) % 3 === 0,
  (r, c) => (Math.floor(r / 2) + Math.floor(c / 3)) % 2 === 0,
  (r, c) => ((r * c) % 2) + ((r * c) % 3) === 0,
  (r, c) => (((r * c) % 2) + ((r * c) % 3)) % 2 === 0,
  (r, c) => (((r + c) % 2) + ((r * c) % 3)) % 2 === 0,
];

// The function patterns of a version: finders, separators, timing,
// alignment, the dark module, and the reserved format/version areas.
function base(version) {
  const size = version * 4 + 17;
  const dark = Array.from({ length: size }, () => new Array(size).fill(false));
  const fixed = Array.from({ length: size }, () => new Array(size).fill(false));
  const set = (r, c, on) => { dark[r][c] = on; fixed[r][c] = true; };
  for (const [r0, c0] of [[0, 0], [0, size - 7], [size - 7, 0]])
    for (let r = -1; r <= 7; r++)
      for (let c = -1; c <= 7; c++) {
        const rr = r0 + r, cc = c0 + c;
        if (rr < 0 || cc < 0 || rr >= size || cc >= size) continue;
        const ring = Math.max(Math.abs(r - 3), Math.abs(c - 3));
        set(rr, cc, ring !== 2 && ring !== 4);
      }
  for (let i = 8; i < size - 8; i++) {
    set(6, i, i % 2 === 0);
    set(i, 6, i % 2 === 0);
  }
  const centres = kAlign[version];
  const last = centres[centres.length - 1];
  for (const r of centres)
    for (const c of centres) {
      if ((r === 6 && (c === 6 || c === last)) || (r === last && c === 6)) continue;  // under a finder
      for (let dr = -2; dr <= 2; dr++)
        for (let dc = -2; dc <= 2; dc++) set(r + dr, c + dc, Math.max(Math.abs(dr), Math.abs(dc)) !== 1);
    }
  for (let i = 0; i < 9; i++) {
    fixed[8][i] = fixed[i][8] = true;
    if (i < 8) fixed[8][size - 1 - i] = fixed[size - 1 - i][8] = true;
  }
  set(size - 8, 8, true);
  if (version >= 7)
    for (let i = 0; i < 18; i++) {
      const on = ((versionBits(version) >>> i) & 1) === 1;
      const a = Math.floor(i / 3), b = size - 11 + (i % 3);
      set(a, b, on);
      set(b, a, on);
    }
  return { size, dark, fixed };
}

function placeFormat(m, mask) {
  const bits = formatBits(mask), n = m.size;
  const bit = (i) => ((bits >>> i) & 1) === 1;
  for (let i = 0; i < 15; i++) {
    // Around the top-left finder.
    const [r1, c1] = i < 6 ? [i, 8] : i < 8 ? [i + 1, 8] : i === 8 ? [8, 7] : [8, 14 - i];
    m.dark[r1][c1] = bit(i);
    // Split between the other two finders.
    const [r2, c2] = i < 8 ? [8, n - 1 - i] : [n - 15 + i, 8];
    m.dark[r2][c2] = bit(i);
  }
}

function placeData(m, words) {
  const n = m.size;
  let bit = 0;
  const total = words.length * 8;
  for (let right = n - 1, up = true; right > 0; right -= 2, up = !up) {
    if (right === 6) right = 5;  // the vertical timing line is skipped
    for (let k = 0; k < n; k++) {
      const r = up ? n - 1 - k : k;
      for (const c of [right, right - 1]) {
        if (m.fixed[r][c]) continue;
        m.dark[r][c] = bit < total && ((words[bit >>> 3] >>> (7 - (bit & 7))) & 1) === 1;
        bit++;
      }
    }
  }
}

function penalty(dark) {
  const n = dark.length;
  let score = 0, count = 0;
  const line = (get) => {
    for (let i = 0; i < n; i++) {
      let run = 1;
      for (let j = 1; j <= n; j++) {
        if (j < n && get(i, j) === get(i, j - 1)) run++;
        else {
          if (run >= 5) score += run - 2;
          run = 1;
        }
      }
      // 1:1:3:1:1 finder-like runs with four light modules on one side.
      for (let j = 0; j + 10 < n; j++) {
        const w = [];
        for (let k = 0; k < 11; k++) w.push(get(i, j + k) ? 1 : 0);
        const s = w.join("");
        if (s === "10111010000" || s === "00001011101") score += 40;
      }
    }
  };
  line((i, j) => dark[i][j]);
  line((i, j) => dark[j][i]);
  for (let r = 0; r < n; r++)
    for (let c = 0; c < n; c++) {
      if (dark[r][c]) count++;
      if (r + 1 < n && c + 1 < n && dark[r][c] === dark[r + 1][c] && dark[r][c] === dark[r][c + 1] &&
          dark[r][c] === dark[r + 1][c + 1]) score += 3;
    }
  score += Math.floor(Math.abs((count * 20) / (n * n) - 10)) * 10;
  return score;
}

// The modules of `text`'s code; throws when the text is longer than the
// largest version holds.
export function qrMatrix(text) {
  const bytes = [...new TextEncoder().encode(text)];
  let version = 1;
  const overhead = (v) => Math.ceil((4 + (v < 10 ? 8 : 16)) / 8);
  while (version <= kLongestVersion && bytes.length + overhead(version) > dataCapacity(version)) version++;
  if (version > kLongestVersion) throw new Error(`a QR code holds at most ${dataCapacity(kLongestVersion) - 3} bytes here, not ${bytes.length}`);
  const words = codewords(dataWords(bytes, version), version);
  let best = null;
  for (let mask = 0; mask < 8; mask++) {
    const m = base(version);
    placeData(m, words);
    for (let r = 0; r < m.size; r++)
      for (let c = 0; c < m.size; c++) if (!m.fixed[r][c] && kMasks[mask](r, c)) m.dark[r][c] = !m.dark[r][c];
    placeFormat(m, mask);
    const score = penalty(m.dark);
    if (!best || score < best.score) best = { score, dark: m.dark };
  }
  return best.dark;
}

// An SVG of the code, `scale` pixels a module, with its quiet zone.
export function qrSvg(text, scale = 4) {
  const dark = qrMatrix(text), quiet = 4, n = dark.length + 2 * quiet;
  let path = "";
  dark.forEach((row, r) => row.forEach((on, c) => { if (on) path += `M${c + quiet} ${r + quiet}h1v1h-1z`; }));
  return `<svg xmlns="http://www.w3.org/2000/svg" class="qr" width="${n * scale}" height="${n * scale}" viewBox="0 0 ${n} ${n}" shape-rendering="crispEdges">` +
    `<rect width="${n}" height="${n}" fill="#fff"/><path d="${path}" fill="#000"/></svg>`;
}
