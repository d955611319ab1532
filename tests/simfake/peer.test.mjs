// An independent client of the simulator's protocol (node-simconnect)
// against the fake simulator over loopback: it opens, defines variables and
// receives their values in the units it asks, maps and transmits events
// that the fake records by name and performs, hears the heartbeat, gets an
// exception for a name the simulator does not know, and is told when the
// simulator quits. The fake runs fast (--rate) so that its seconds pass
// quickly; its aircraft stands still (--freeze) but where the test moves it.
//   SIMFAKE=path/to/simfake SIMFAKE_FLIGHT=tests/flights/sample.csv SIMFAKE_WORK=dir node --test peer.test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';

const require = createRequire(import.meta.url);
const sc = (() => {
  try {
    return require('node-simconnect');
  } catch {
    throw new Error('node-simconnect is not installed: run npm ci in tests/simfake (./test.sh does)');
  }
})();

const fake = process.env.SIMFAKE;
const flight = process.env.SIMFAKE_FLIGHT;
const work = process.env.SIMFAKE_WORK ?? fs.mkdtempSync('/tmp/simfake-peer-');
const kRate = 180;  // ten simulated seconds a second
const kWaitMs = 10000;

// Starts the fake; resolves with its ports, its event log and a way to stop it.
async function startFake(name, args = []) {
  const dir = path.join(work, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  const portFile = path.join(dir, 'port');
  const controlFile = path.join(dir, 'control');
  const eventLog = path.join(dir, 'events.log');
  const child = spawn(fake, ['--port', '0', '--port-file', portFile, '--control-port-file', controlFile,
    '--event-log', eventLog, '--rate', String(kRate), '--timeout', '60', ...args],
  { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    child.stdout.once('data', resolve);
    child.once('exit', code => reject(new Error(`simfake ended at once (${code})`)));
  });
  const port = Number(fs.readFileSync(portFile, 'utf8'));
  const control = Number(fs.readFileSync(controlFile, 'utf8'));
  const ended = new Promise(resolve => child.once('exit', resolve));
  return { port, control, eventLog, child, ended, stop: () => { child.kill(); return ended; } };
}

// One command on the fake's control port, and its answer.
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

// The first of `emitter`'s `event` that passes `accept`, within kWaitMs.
function next(emitter, event, accept = () => true) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => { emitter.off(event, on); reject(new Error(`no ${event} in ${kWaitMs} ms`)); }, kWaitMs);
    function on(value) {
      if (!accept(value)) return;
      clearTimeout(timer);
      emitter.off(event, on);
      resolve(value);
    }
    emitter.on(event, on);
  });
}

// The values of one data message, read in the definition's order and types.
function read(recv, types) {
  return types.map(t => {
    switch (t) {
      case sc.SimConnectDataType.INT32: return recv.data.readInt32();
      case sc.SimConnectDataType.FLOAT64: return recv.data.readFloat64();
      case sc.SimConnectDataType.STRING256: return recv.data.readString256();
      default: throw new Error(`no reader for type ${t}`);
    }
  });
}

const kDefinition = 1;
const kRequest = 7;
// The values the test asks for: a name, a unit and the type it comes in.
const kData = [
  ['LIGHT LANDING', 'bool', sc.SimConnectDataType.INT32],
  ['GENERAL ENG THROTTLE LEVER POSITION:1', 'percent', sc.SimConnectDataType.FLOAT64],
  ['FUEL TANK LEFT MAIN QUANTITY', 'gallons', sc.SimConnectDataType.FLOAT64],
  ['GENERAL ENG OIL TEMPERATURE:1', 'celsius', sc.SimConnectDataType.FLOAT64],
  ['GENERAL ENG OIL PRESSURE:1', 'psi', sc.SimConnectDataType.FLOAT64],
  ['LOCAL TIME', 'seconds', sc.SimConnectDataType.FLOAT64],
  ['TITLE', null, sc.SimConnectDataType.STRING256],
];
const types = kData.map(d => d[2]);
const field = name => kData.findIndex(d => d[0] === name);

function define(handle) {
  for (const [name, unit, type] of kData) handle.addToDataDefinition(kDefinition, name, unit, type);
  handle.requestDataOnSimObject(kRequest, kDefinition, sc.SimConnectConstants.OBJECT_ID_USER,
    sc.SimConnectPeriod.SIM_FRAME, sc.DataRequestFlag.DATA_REQUEST_FLAG_CHANGED);
}
const values = handle => next(handle, 'simObjectData', r => r.requestID === kRequest).then(r => read(r, types));

test('the fake answers an open at the version FSX SP2 introduced, and newer ones', async () => {
  const sim = await startFake('open');
  try {
    for (const [protocol, major, build] of [[sc.Protocol.FSX_SP2, 10, 61259], [sc.Protocol.KittyHawk, 11, 62651]]) {
      const { recvOpen, handle } = await sc.open('tarvo peer', protocol, { host: '127.0.0.1', port: sim.port });
      assert.equal(recvOpen.applicationName, 'Tarvo fake simulator');
      assert.equal(recvOpen.applicationVersionMajor, major);
      assert.equal(recvOpen.simConnectBuildMajor, build);
      handle.close();
    }
  } finally {
    await sim.stop();
  }
});

test('values come in the units asked, events are recorded by name and move the aircraft', async () => {
  const sim = await startFake('values', ['--freeze', '--title', 'Tarvo 172']);
  try {
    const { handle } = await sc.open('tarvo peer', sc.Protocol.FSX_SP2, { host: '127.0.0.1', port: sim.port });
    define(handle);
    const first = await values(handle);
    assert.equal(first[field('LIGHT LANDING')], 0);
    assert.ok(Math.abs(first[field('GENERAL ENG THROTTLE LEVER POSITION:1')] - 8192 / 163.83) < 1e-9);
    assert.equal(first[field('FUEL TANK LEFT MAIN QUANTITY')], 32);
    assert.ok(Math.abs(first[field('GENERAL ENG OIL TEMPERATURE:1')] - 80) < 1e-9);  // 635.67 Rankine
    assert.ok(Math.abs(first[field('GENERAL ENG OIL PRESSURE:1')] - 60) < 1e-9);     // 8640 psf
    assert.ok(first[field('LOCAL TIME')] >= 14 * 3600 + 5 * 60 + 9);
    assert.equal(first[field('TITLE')], 'Tarvo 172');

    const kToggle = 11, kThrottle = 12;
    handle.mapClientEventToSimEvent(kToggle, 'LANDING_LIGHTS_TOGGLE');
    handle.mapClientEventToSimEvent(kThrottle, 'THROTTLE_SET');
    handle.transmitClientEvent(sc.SimConnectConstants.OBJECT_ID_USER, kToggle, 0, 1,
      sc.EventFlag.EVENT_FLAG_GROUPID_IS_PRIORITY);
    handle.transmitClientEvent(sc.SimConnectConstants.OBJECT_ID_USER, kThrottle, 16383, 1,
      sc.EventFlag.EVENT_FLAG_GROUPID_IS_PRIORITY);
    const moved = await next(handle, 'simObjectData', r => {
      if (r.requestID !== kRequest) return false;
      const v = read(r, types);
      return v[field('LIGHT LANDING')] === 1 && Math.abs(v[field('GENERAL ENG THROTTLE LEVER POSITION:1')] - 100) < 1e-9;
    });
    assert.ok(moved);
    assert.equal(fs.readFileSync(sim.eventLog, 'utf8'), 'LANDING_LIGHTS_TOGGLE 0\nTHROTTLE_SET 16383\n');
    assert.equal(await command(sim.control, 'get LIGHT LANDING'), 'ok 1');
    handle.close();
  } finally {
    await sim.stop();
  }
});

test('the heartbeat comes every second; unknown names are exceptions naming the packet', async () => {
  const sim = await startFake('heartbeat', ['--freeze']);
  try {
    const { handle } = await sc.open('tarvo peer', sc.Protocol.FSX_SP2, { host: '127.0.0.1', port: sim.port });
    const kSecond = 21;
    handle.subscribeToSystemEvent(kSecond, '1sec');
    const beat = await next(handle, 'event', e => e.clientEventId === kSecond);
    assert.equal(beat.groupID, 0xffffffff);

    const badVariable = handle.addToDataDefinition(2, 'NO SUCH VARIABLE', 'number', sc.SimConnectDataType.FLOAT64);
    const e1 = await next(handle, 'exception');
    assert.deepEqual([e1.exception, e1.sendId], [sc.SimConnectException.NAME_UNRECOGNIZED, badVariable]);
    const badUnit = handle.addToDataDefinition(2, 'LIGHT LANDING', 'furlongs', sc.SimConnectDataType.FLOAT64);
    const e2 = await next(handle, 'exception');
    assert.deepEqual([e2.exception, e2.sendId], [sc.SimConnectException.NAME_UNRECOGNIZED, badUnit]);
    const badEvent = handle.mapClientEventToSimEvent(31, 'NO_SUCH_EVENT');
    const e3 = await next(handle, 'exception');
    assert.deepEqual([e3.exception, e3.sendId], [sc.SimConnectException.NAME_UNRECOGNIZED, badEvent]);
    handle.close();
  } finally {
    await sim.stop();
  }
});

test('a replayed flight comes as the values; a quit is told to the client', async () => {
  const sim = await startFake('flight', ['--flight', flight, '--rate', '36']);
  try {
    const { handle } = await sc.open('tarvo peer', sc.Protocol.FSX_SP2, { host: '127.0.0.1', port: sim.port });
    handle.addToDataDefinition(kDefinition, 'ELECTRICAL MAIN BUS VOLTAGE', 'volts', sc.SimConnectDataType.FLOAT64);
    handle.requestDataOnSimObject(kRequest, kDefinition, sc.SimConnectConstants.OBJECT_ID_USER,
      sc.SimConnectPeriod.SECOND, sc.DataRequestFlag.DATA_REQUEST_FLAG_CHANGED);
    // The flight's bus: 28 V at its first row, 24 V from the second on.
    const seen = [];
    await next(handle, 'simObjectData', r => { seen.push(r.data.readFloat64()); return seen.at(-1) === 24; });
    assert.equal(seen[0], 28);
    const quit = next(handle, 'quit');
    assert.equal(await command(sim.control, 'quit'), 'ok');
    await quit;
    assert.equal(await sim.ended, 0);
  } finally {
    sim.child.kill();
  }
});
