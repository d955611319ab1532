// The push stream's bytes read into messages, without the browser: the
// server's framing (serve/stream.h) is a run of messages, each
//   u32 length (of what follows), u8 kind, payload       (little-endian)
// kind 0 a heartbeat; 1 a frame: i32 view, u64 seq, u64 from, u64 frame,
// u32 width, u32 height, u32 tiles, then per tile u32 x, y, w, h, u32 bytes
// and its PNG; 2 a state message (UTF-8 JSON). Other kinds are skipped.
// A fault in the bytes (a tile outside its picture, a length past its
// message, a message past kMostMessageBytes) throws: the page starts again.

export const kind = { heartbeat: 0, frame: 1, state: 2 };
// A whole frame of the largest screen is a few MB; past this the bytes are wrong.
export const kMostMessageBytes = 64 << 20;
const kFrameHeadBytes = 4 + 8 + 8 + 8 + 4 + 4 + 4;
const kTileHeadBytes = 5 * 4;

function u64(data, at) {
  return data.getUint32(at, true) + data.getUint32(at + 4, true) * 2 ** 32;
}

// One frame message's payload: { view, seq, from, frame, size: [w, h],
// tiles: [{ x, y, w, h, png }] } (png: the bytes, a view of the stream's).
export function readFrame(bytes) {
  if (bytes.length < kFrameHeadBytes) throw new Error("a frame message shorter than its head");
  const data = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
  const m = {
    view: data.getInt32(0, true), seq: u64(data, 4), from: u64(data, 12), frame: u64(data, 20),
    size: [data.getUint32(28, true), data.getUint32(32, true)], tiles: [],
  };
  const count = data.getUint32(36, true);
  let at = kFrameHeadBytes;
  for (let i = 0; i < count; ++i) {
    if (at + kTileHeadBytes > bytes.length) throw new Error(`frame ${m.seq}: tile ${i} past the message`);
    const [x, y, w, h, length] = [0, 4, 8, 12, 16].map((o) => data.getUint32(at + o, true));
    at += kTileHeadBytes;
    if (at + length > bytes.length) throw new Error(`frame ${m.seq}: tile ${i}'s PNG past the message`);
    if (w === 0 || h === 0 || x + w > m.size[0] || y + h > m.size[1])
      throw new Error(`frame ${m.seq}: tile ${i} (${x},${y} ${w}x${h}) outside the ${m.size[0]}x${m.size[1]} picture`);
    m.tiles.push({ x, y, w, h, png: bytes.subarray(at, at + length) });
    at += length;
  }
  if (at !== bytes.length) throw new Error(`frame ${m.seq}: ${bytes.length - at} bytes after its tiles`);
  return m;
}

const utf8 = new TextDecoder();

// Takes the stream's bytes as they come, in pieces of any size; each call
// answers the messages made whole: { kind: "frame", ...readFrame } or
// { kind: "state", state } (the JSON as the server sent it).
export class StreamReader {
  constructor() {
    this.pending = [];  // pieces not yet read
    this.pendingBytes = 0;
  }

  take(count) {
    const out = new Uint8Array(count);
    let filled = 0;
    while (filled < count) {
      const piece = this.pending[0];
      const n = Math.min(piece.length, count - filled);
      out.set(piece.subarray(0, n), filled);
      filled += n;
      if (n === piece.length) this.pending.shift();
      else this.pending[0] = piece.subarray(n);
    }
    this.pendingBytes -= count;
    return out;
  }

  peekLength() {
    const head = new Uint8Array(4);
    let filled = 0;
    for (const piece of this.pending) {
      const n = Math.min(piece.length, 4 - filled);
      head.set(piece.subarray(0, n), filled);
      filled += n;
      if (filled === 4) break;
    }
    return new DataView(head.buffer).getUint32(0, true);
  }

  push(bytes) {
    if (bytes.length) {
      this.pending.push(bytes);
      this.pendingBytes += bytes.length;
    }
    const messages = [];
    while (this.pendingBytes >= 4) {
      const length = this.peekLength();
      if (length < 1 || length > kMostMessageBytes) throw new Error(`a stream message of ${length} bytes`);
      if (this.pendingBytes < 4 + length) break;
      this.take(4);
      const body = this.take(length);
      const payload = body.subarray(1);
      if (body[0] === kind.frame) messages.push({ kind: "frame", ...readFrame(payload) });
      else if (body[0] === kind.state) messages.push({ kind: "state", state: JSON.parse(utf8.decode(payload)) });
    }
    return messages;
  }
}

// Whether a frame draws over the picture of frame `shown` (0: none yet): a
// whole frame always; another only over the frame it was made from.
export function drawsOver(shown, frame) {
  return frame.from === 0 || (shown !== 0 && frame.from === shown);
}

// The live state that a state message brings a page to, from `current` (the
// state it has; null: none): a new object, `current` left as it was. Null
// where the message goes from a state the page does not have (the page then
// asks for the stream anew).
export function applyState(current, message) {
  if (message.base === 0) return message.set;
  if (!current || current.revision !== message.base) return null;
  const next = { ...current, ...message.set };
  if (message.set.variables) next.variables = { ...current.variables, ...message.set.variables };
  if (message.add && message.add.events)
    next.events = message.add.events.concat(current.events || []).slice(0, message.keep);
  return next;
}
