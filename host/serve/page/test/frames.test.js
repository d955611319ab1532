// The push stream's framing as the page reads it: messages cut anywhere,
// tiles of every size, a state message between frames, faults that end the
// stream; and the state messages that build the side panel's state.
import { test } from "node:test";
import assert from "node:assert/strict";
import { StreamReader, applyState, drawsOver, kMostMessageBytes } from "../frames.js";

// The server's framing, written again here from its description.
function message(kind, payload) {
  const out = new Uint8Array(5 + payload.length);
  new DataView(out.buffer).setUint32(0, payload.length + 1, true);
  out[4] = kind;
  out.set(payload, 5);
  return out;
}
function frame({ view = -1, seq, from, frame = seq, size, tiles }) {
  const length = 40 + tiles.reduce((n, t) => n + 20 + t.png.length, 0);
  const payload = new Uint8Array(length);
  const d = new DataView(payload.buffer);
  d.setInt32(0, view, true);
  [seq, from, frame].forEach((v, i) => { d.setUint32(4 + 8 * i, v % 2 ** 32, true); d.setUint32(8 + 8 * i, Math.floor(v / 2 ** 32), true); });
  d.setUint32(28, size[0], true);
  d.setUint32(32, size[1], true);
  d.setUint32(36, tiles.length, true);
  let at = 40;
  for (const t of tiles) {
    [t.x, t.y, t.w, t.h, t.png.length].forEach((v, i) => d.setUint32(at + 4 * i, v, true));
    payload.set(t.png, at + 20);
    at += 20 + t.png.length;
  }
  return message(1, payload);
}
const state = (json) => message(2, new TextEncoder().encode(JSON.stringify(json)));
const png = (n, fill) => new Uint8Array(n).fill(fill);
const join = (...parts) => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) { out.set(p, at); at += p.length; }
  return out;
};
// What the reader makes of `bytes` given in pieces of `step` bytes.
function read(bytes, step) {
  const reader = new StreamReader();
  const out = [];
  for (let at = 0; at < bytes.length; at += step) out.push(...reader.push(bytes.subarray(at, at + step)));
  return out.map((m) => (m.kind === "frame" ? { ...m, tiles: m.tiles.map((t) => ({ ...t, png: [...t.png] })) } : m));
}

test("frames and state messages read the same however the bytes are cut", () => {
  const big = 2 ** 40 + 7;  // the counters are 64-bit
  for (const [id, bytes, expected] of [
    ["a whole frame of one 1x1 tile", frame({ seq: 1, from: 0, size: [1, 1], tiles: [{ x: 0, y: 0, w: 1, h: 1, png: png(3, 9) }] }),
     [{ kind: "frame", view: -1, seq: 1, from: 0, frame: 1, size: [1, 1], tiles: [{ x: 0, y: 0, w: 1, h: 1, png: [9, 9, 9] }] }]],
    ["a frame without tiles, of window 3", frame({ view: 3, seq: 2, from: 1, size: [40, 30], tiles: [] }),
     [{ kind: "frame", view: 3, seq: 2, from: 1, frame: 2, size: [40, 30], tiles: [] }]],
    ["tiles of every shape: a row, a column, a band, the corner pixel",
     frame({ seq: big, from: big - 1, frame: big + 1, size: [640, 400], tiles: [
       { x: 0, y: 17, w: 640, h: 1, png: png(5, 1) }, { x: 639, y: 0, w: 1, h: 400, png: png(4, 2) },
       { x: 0, y: 256, w: 640, h: 128, png: png(3000, 3) }, { x: 639, y: 399, w: 1, h: 1, png: png(1, 4) }] }),
     [{ kind: "frame", view: -1, seq: big, from: big - 1, frame: big + 1, size: [640, 400], tiles: [
       { x: 0, y: 17, w: 640, h: 1, png: [...png(5, 1)] }, { x: 639, y: 0, w: 1, h: 400, png: [...png(4, 2)] },
       { x: 0, y: 256, w: 640, h: 128, png: [...png(3000, 3)] }, { x: 639, y: 399, w: 1, h: 1, png: [4] }] }]],
    ["a state message between two frames, a heartbeat and an unknown kind skipped",
     join(frame({ seq: 1, from: 0, size: [2, 2], tiles: [{ x: 0, y: 0, w: 2, h: 2, png: png(2, 5) }] }),
          message(0, new Uint8Array()), state({ base: 0, set: { revision: 4, frame: "é" } }), message(9, png(7, 0)),
          frame({ seq: 2, from: 1, size: [2, 2], tiles: [{ x: 1, y: 1, w: 1, h: 1, png: png(1, 6) }] })),
     [{ kind: "frame", view: -1, seq: 1, from: 0, frame: 1, size: [2, 2], tiles: [{ x: 0, y: 0, w: 2, h: 2, png: [5, 5] }] },
      { kind: "state", state: { base: 0, set: { revision: 4, frame: "é" } } },
      { kind: "frame", view: -1, seq: 2, from: 1, frame: 2, size: [2, 2], tiles: [{ x: 1, y: 1, w: 1, h: 1, png: [6] }] }]],
  ]) {
    for (const step of [1, 2, 3, 5, 40, 45, 4096, bytes.length]) assert.deepEqual(read(bytes, step), expected, `${id}, ${step} at a time`);
  }
});

test("bytes that are not a stream end it with a reason", () => {
  const tile = (t) => frame({ seq: 3, from: 2, size: [10, 10], tiles: [t] });
  const cut = (bytes, n) => { const out = bytes.slice(0, bytes.length - n); new DataView(out.buffer).setUint32(0, out.length - 4, true); return out; };
  const longer = (() => { const b = join(frame({ seq: 3, from: 2, size: [10, 10], tiles: [] }), new Uint8Array(2)); new DataView(b.buffer).setUint32(0, b.length - 4, true); return b; })();
  for (const [id, bytes, reason] of [
    ["a tile past the picture's right edge", tile({ x: 5, y: 0, w: 6, h: 1, png: png(1, 0) }), /outside the 10x10 picture/],
    ["a tile past its bottom", tile({ x: 0, y: 9, w: 1, h: 2, png: png(1, 0) }), /outside/],
    ["a tile of no pixels", tile({ x: 0, y: 0, w: 0, h: 1, png: png(1, 0) }), /outside/],
    ["a PNG cut short by the message's length", cut(tile({ x: 0, y: 0, w: 1, h: 1, png: png(9, 0) }), 4), /PNG past the message/],
    ["a tile's head cut short", cut(tile({ x: 0, y: 0, w: 1, h: 1, png: png(0, 0) }), 12), /tile 0 past the message/],
    ["bytes after the tiles", longer, /2 bytes after its tiles/],
    ["a frame shorter than its head", message(1, png(10, 0)), /shorter than its head/],
    ["a message longer than any frame", (() => { const b = message(1, png(1, 0)); new DataView(b.buffer).setUint32(0, kMostMessageBytes + 1, true); return b; })(), /a stream message of/],
    ["a message of no kind", new Uint8Array(4), /a stream message of 0 bytes/],
    ["a state that is no JSON", message(2, new TextEncoder().encode("{")), /JSON/],
  ]) {
    assert.throws(() => new StreamReader().push(bytes), reason, id);
  }
  // A message not yet whole waits for its bytes.
  assert.deepEqual(new StreamReader().push(frame({ seq: 1, from: 0, size: [1, 1], tiles: [] }).subarray(0, 30)), [], "half a frame");
});

test("a frame draws over the picture it was made from; a whole frame over anything", () => {
  for (const [id, shown, from, draws] of [
    ["the first frame of a page that joins mid-update is whole", 0, 0, true],
    ["the next frame", 7, 7, true],
    ["a frame of a page that joined before any picture", 0, 5, false],
    ["a page that fell behind: a frame over one it lacks", 7, 9, false],
    ["the whole frame that brings it back", 7, 0, true],
  ]) assert.equal(drawsOver(shown, { from }), draws, id);
});

test("state messages: the whole state, then only what changed, and the event log's new lines", () => {
  const whole = { revision: 5, frame: 10, paused: false, variables: { 14: 0, 128: 100 }, messages: { count: 1, warnings: 1, serial: 2 },
                  events: [{ number: 2, id: 7 }, { number: 1, id: 6 }], event_count: 2 };
  const first = applyState(null, { base: 0, set: whole });
  assert.deepEqual(first, whole, "a page that joins gets the whole state");
  const next = applyState(first, { base: 5, set: { revision: 6, frame: 11, variables: { 128: 200 }, event_count: 4 },
                                   add: { events: [{ number: 4, id: 9 }, { number: 3, id: 8 }] }, keep: 3 });
  assert.deepEqual(next, { ...whole, revision: 6, frame: 11, variables: { 14: 0, 128: 200 }, event_count: 4,
                           events: [{ number: 4, id: 9 }, { number: 3, id: 8 }, { number: 2, id: 7 }] });
  assert.deepEqual(first, whole, "the state before is left as it was");
  assert.equal(applyState(first, { base: 4, set: { revision: 6 } }), null, "a page that missed a state message starts again");
  assert.equal(applyState(null, { base: 5, set: { revision: 6 } }), null, "a change with no state to change");
});
