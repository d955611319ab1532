// The fake simulator's faults, byte for byte, over a raw loopback socket: the
// bad messages it sends on demand (each a row of kMalformed), what it answers
// to a client's bad messages (kClientFaults), and a dropped, a silent and a
// quitting simulator. The bytes are written here from the protocol's layout
// (tests/simfake/wire.h), not through any client library.
//   SIMFAKE=path/to/simfake SIMFAKE_WORK=dir node --test faults.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

const fake = process.env.SIMFAKE;
const work = process.env.SIMFAKE_WORK ?? fs.mkdtempSync('/tmp/simfake-faults-');
const kWaitMs = 5000;
const kSp2 = 4;

const kRecv = { exception: 1, open: 2, quit: 3, event: 4, data: 8 };
const kException = { sizeMismatch: 2, unrecognizedId: 3, unopened: 4, versionMismatch: 5 };
const kOpenReplyBytes = 12 + 256 + 40;

async function startFake(name, args = []) {
  const dir = path.join(work, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const portFile = path.join(dir, 'port'), controlFile = path.join(dir, 'control');
  const child = spawn(fake, ['--port', '0', '--port-file', portFile, '--control-port-file', controlFile,
    '--rate', '180', '--freeze', '--timeout', '60', ...args], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', code => reject(new Error(`simfake ended at once (${code})`)));
  });
  const ended = new Promise(resolve => child.once('exit', resolve));
  return {
    port: Number(fs.readFileSync(portFile, 'utf8')),
    control: Number(fs.readFileSync(controlFile, 'utf8')),
    stop: () => { child.kill(); return ended; },
  };
}

function command(control, line) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(control, '127.0.0.1');
    let answer = '';
    socket.setEncoding('utf8');
    socket.on('data', chunk => {
      answer += chunk;
      if (answer.endsWith('\n')) { socket.end(); resolve(answer.trim()); }
    });
    socket.on('error', reject);
    socket.write(line + '\n');
  });
}

// A raw link: what came so far, and a wait for more bytes or for the end.
async function connect(port) {
  const socket = net.connect(port, '127.0.0.1');
  await new Promise((resolve, reject) => { socket.once('connect', resolve); socket.once('error', reject); });
  const link = { socket, bytes: Buffer.alloc(0), ended: false, waiters: [] };
  const wake = () => { for (const w of link.waiters.splice(0)) w(); };
  socket.on('data', chunk => { link.bytes = Buffer.concat([link.bytes, chunk]); wake(); });
  socket.on('close', () => { link.ended = true; wake(); });
  socket.on('error', () => {});
  return link;
}
// Waits until `ready(link)` holds; false after kWaitMs (or `ms`).
async function until(link, ready, ms = kWaitMs) {
  const end = Date.now() + ms;
  while (!ready(link)) {
    const left = end - Date.now();
    if (left <= 0) return false;
    await new Promise(resolve => {
      const timer = setTimeout(resolve, left);
      link.waiters.push(() => { clearTimeout(timer); resolve(); });
    });
  }
  return true;
}
// Takes the first `n` bytes that came.
function take(link, n) {
  const out = link.bytes.subarray(0, n);
  link.bytes = link.bytes.subarray(n);
  return out;
}
// The next whole message: [size, version, id, body].
async function message(link) {
  assert.ok(await until(link, l => l.bytes.length >= 4 && l.bytes.length >= l.bytes.readUInt32LE(0)), 'no message');
  const m = take(link, link.bytes.readUInt32LE(0));
  return [m.readUInt32LE(0), m.readUInt32LE(4), m.readUInt32LE(8), m.subarray(12)];
}

function packet(type, body, sendId, protocol = kSp2) {
  const head = Buffer.alloc(16);
  head.writeUInt32LE(16 + body.length, 0);
  head.writeUInt32LE(protocol, 4);
  head.writeUInt32LE((0xf0000000 | type) >>> 0, 8);
  head.writeUInt32LE(sendId, 12);
  return Buffer.concat([head, body]);
}
function fixed(text, n) {
  const b = Buffer.alloc(n);
  b.write(text, 'latin1');
  return b;
}
function u32s(...values) {
  const b = Buffer.alloc(4 * values.length);
  values.forEach((v, i) => b.writeUInt32LE(v >>> 0, 4 * i));
  return b;
}
const openBody = () => Buffer.concat([fixed('raw peer', 256), u32s(0), Buffer.from([0]), fixed('XSF', 3),
  u32s(10, 0, 61259, 0)]);

async function opened(port, protocol = kSp2) {
  const link = await connect(port);
  link.socket.write(packet(0x01, openBody(), 0, protocol));
  const [size, , id] = await message(link);
  assert.deepEqual([size, id], [kOpenReplyBytes, kRecv.open]);
  return link;
}

// What `malformed KIND` sends: the first bytes of it, and whether the link ends.
const kMalformed = [
  { kind: 'oversized', size: 0x7ffffff0, id: kRecv.data, ends: false },
  { kind: 'truncated', size: 12 + 28 + 8, id: kRecv.data, ends: true, cameBytes: 20 },
  { kind: 'unknown', size: 16, id: 0x4242, ends: false },
  { kind: 'wrong-size', size: 16, id: kRecv.event, ends: false },  // an event's body is 12 bytes
  { kind: 'tiny', size: 8, id: null, ends: false },                // smaller than a header
];

test('the fake sends each kind of bad message on demand', async () => {
  const sim = await startFake('malformed');
  try {
    for (const c of kMalformed) {
      const link = await opened(sim.port);
      assert.equal(await command(sim.control, `malformed ${c.kind}`), 'ok', c.kind);
      const want = c.id === null ? 8 : 12;
      assert.ok(await until(link, l => l.bytes.length >= want), c.kind);
      assert.equal(link.bytes.readUInt32LE(0), c.size, c.kind);
      assert.equal(link.bytes.readUInt32LE(4), kSp2, c.kind);
      if (c.id !== null) assert.equal(link.bytes.readUInt32LE(8), c.id, c.kind);
      if (c.ends) {
        assert.ok(await until(link, l => l.ended), `${c.kind}: the link goes on`);
        assert.equal(link.bytes.length, c.cameBytes, c.kind);
      }
      link.socket.destroy();
      await until(link, l => l.ended);
    }
    assert.match(await command(sim.control, 'malformed sideways'), /^error: unknown kind/);
  } finally {
    await sim.stop();
  }
});

// A client's bad message and the fake's answer: an exception naming the
// packet, or the end of the link.
const kClientFaults = [
  { id: 'packet_before_open', open: false, send: () => packet(0x05, u32s(0, 1, 0, 0, 0), 3),
    exception: [kException.unopened, 3] },
  { id: 'unknown_packet_type', send: () => packet(0x77, u32s(0), 5), exception: [kException.unrecognizedId, 5] },
  { id: 'body_too_short', send: () => packet(0x0c, u32s(1, 2), 6), exception: [kException.sizeMismatch, 6] },
  { id: 'request_of_no_definition', send: () => packet(0x0e, u32s(1, 99, 0, 3, 0, 0, 0, 0), 7),
    exception: [kException.unrecognizedId, 7, 2] },
  { id: 'event_never_mapped', send: () => packet(0x05, u32s(0, 42, 0, 0, 0), 8), exception: [kException.unrecognizedId, 8, 2] },
  { id: 'newer_protocol_refused', open: false, send: () => packet(0x01, openBody(), 0, 7),
    exception: [kException.versionMismatch, 0], ends: true },
  { id: 'protocol_past_max_refused', open: false, fake: ['--max-protocol', '4'], send: () => packet(0x01, openBody(), 0, 5),
    exception: [kException.versionMismatch, 0], ends: true },
  { id: 'message_past_the_limit', send: () => Buffer.concat([u32s(1 << 20, kSp2, 0xf000000c, 9), Buffer.alloc(64)]), ends: true },
  { id: 'size_under_a_header', send: () => u32s(8, kSp2), ends: true },
];

test('the fake answers a client\'s bad messages', async () => {
  for (const c of kClientFaults) {
    const sim = await startFake(`client-${c.id}`, c.fake ?? []);
    try {
      const link = c.open === false ? await connect(sim.port) : await opened(sim.port);
      link.socket.write(c.send());
      if (c.exception) {
        const [, , id, body] = await message(link);
        assert.equal(id, kRecv.exception, c.id);
        const got = [body.readUInt32LE(0), body.readUInt32LE(4), body.readUInt32LE(8)].slice(0, c.exception.length);
        assert.deepEqual(got, c.exception, c.id);
      }
      if (c.ends) assert.ok(await until(link, l => l.ended), `${c.id}: the link goes on`);
      link.socket.destroy();
    } finally {
      await sim.stop();
    }
  }
});

const subscribe1sec = (event, sendId) => packet(0x17, Buffer.concat([u32s(event), fixed('1sec', 256)]), sendId);

test('a dropped link ends, a muted simulator says nothing until unmuted, a quit is the last message', async () => {
  const sim = await startFake('drop-mute-quit');
  try {
    const dropped = await opened(sim.port);
    assert.equal(await command(sim.control, 'drop'), 'ok');
    assert.ok(await until(dropped, l => l.ended), 'drop: the link goes on');

    const link = await opened(sim.port);
    link.socket.write(subscribe1sec(5, 1));
    const [, , beat, body] = await message(link);
    assert.deepEqual([beat, body.readUInt32LE(4)], [kRecv.event, 5]);
    assert.equal(await command(sim.control, 'mute'), 'ok');
    await new Promise(resolve => setTimeout(resolve, 100));  // what was on its way comes
    link.bytes = Buffer.alloc(0);
    assert.equal(await until(link, l => l.bytes.length > 0, 500), false, 'mute: a message came');  // five heartbeats' time
    assert.equal(await command(sim.control, 'unmute'), 'ok');
    assert.equal((await message(link))[2], kRecv.event);

    assert.equal(await command(sim.control, 'quit'), 'ok');
    assert.ok(await until(link, l => l.ended), 'quit: the link goes on');
    let last = null;
    while (link.bytes.length >= 12) last = (await message(link))[2];
    assert.equal(last, kRecv.quit);
  } finally {
    await sim.stop();
  }
});

// Every fake step of the link's cases (link-cases.txt) is a command the fake
// takes, and what a case sets reads back as set.
test('the fake takes every step of the link\'s cases', async () => {
  const cases = fs.readFileSync(new URL('link-cases.txt', import.meta.url), 'utf8').split('\n')
    .filter(line => line.trim() && !line.startsWith('#')).map(line => line.split('|').map(f => f.trim()));
  const steps = cases.flatMap(([, , s]) => s.split(';').map(x => x.trim()).filter(x => x.startsWith('fake ')))
    .map(x => x.slice('fake '.length));
  assert.ok(steps.length > 10);
  const sim = await startFake('link-cases');
  try {
    // The link's faults last: a quit ends the fake.
    const order = s => (s.startsWith('set') ? 0 : s === 'quit' ? 2 : 1);
    for (const step of steps.sort((a, b) => order(a) - order(b))) {
      assert.equal(await command(sim.control, step), 'ok', step);
      const set = step.match(/^set (.+) (\S+)$/);
      if (set) assert.equal(Number((await command(sim.control, `get ${set[1]}`)).slice(3)), Number(set[2]), step);
      if (step === 'mute') assert.equal(await command(sim.control, 'unmute'), 'ok');
    }
  } finally {
    await sim.stop();
  }
});
