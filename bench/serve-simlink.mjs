// The link to a running simulator, measured against the fake simulator
// (tests/simfake) for the default panel: from a value changing in the
// simulator to the frame on the page's stream whose tiles cover the gauge
// that shows it (p50, p99), and the server's CPU with the link taking a
// flight's values at 18 updates a second, beside the server unlinked.
//   node bench/serve-simlink.mjs [--host GAUGEHOST] [--fake SIMFAKE] [--gauges DIR]
//                                [--seconds S] [--changes N] [--sim-rate HZ]
// Defaults: build/native/gaugehost, build/native/tests/simfake/simfake,
// build/win32, 10 seconds, 60 changes, the simulator's frames 60 a second. Linux only (the CPU comes from /proc).
// A figure of this machine at this moment, not a test.
import { spawn } from "node:child_process";
import http from "node:http";
import net from "node:net";
import { mkdtempSync, readFileSync, existsSync } from "node:fs";
import { join } from "node:path";
import { tmpdir } from "node:os";
import { apiClient, root, option, startServe } from "./serve-support.mjs";
import { StreamReader } from "../host/serve/page/frames.js";

const host = option("--host", join(root, "build/native/gaugehost"));
const fake = option("--fake", join(root, "build/native-asan/simfake"));  // the fake is built with the tests
const gauges = option("--gauges", join(root, "build/win32"));
const seconds = Number(option("--seconds", "10"));
const changes = Number(option("--changes", "60"));
const simRate = Number(option("--sim-rate", "60"));
const panel = join(root, "panels/tarvo/panel.cfg");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ticksPerSecond = 100;  // /proc's clock ticks (USER_HZ)
const children = [];
process.on("exit", () => { for (const c of children) c.kill(); });

async function startFake(args) {
  const dir = mkdtempSync(join(tmpdir(), "simlink-bench-"));
  const portFile = join(dir, "port"), controlFile = join(dir, "control");
  const proc = spawn(fake, ["--port-file", portFile, "--control-port-file", controlFile, "--timeout", "600", ...args],
                     { stdio: ["ignore", "ignore", "inherit"] });
  children.push(proc);
  for (let i = 0; i < 200 && !existsSync(controlFile); ++i) await sleep(25);
  await sleep(50);
  return { proc, port: Number(readFileSync(portFile, "utf8")), control: Number(readFileSync(controlFile, "utf8")) };
}

function tell(control, line) {
  return new Promise((resolve, reject) => {
    const s = net.connect(control, "127.0.0.1");
    let answer = "";
    s.setEncoding("utf8");
    s.on("data", (d) => { answer += d; if (answer.endsWith("\n")) { s.end(); resolve(answer.trim()); } });
    s.on("error", reject);
    s.write(line + "\n");
  });
}

// The server with the options given, and its CPU time so far.
async function serveWith(extra) {
  const { proc, url } = await startServe(host, gauges, panel, extra);
  children.push(proc);
  const cpu = () => {
    const fields = readFileSync(`/proc/${proc.pid}/stat`, "utf8").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
  };
  return { proc, url, cpu };
}

const { json, request } = apiClient(2);
async function waitLive(url) {
  for (let i = 0; i < 400; ++i) {
    const live = await json(url, "/api/live");
    if (live.link && live.link.state === "live") return live;
    await sleep(25);
  }
  throw new Error("the link did not come up");
}

// The stream's messages as the page reads them (page/frames.js).
function openStream(url, onMessage) {
  const reader = new StreamReader();
  return http.get({ host: url.hostname, port: url.port, path: "/api/stream" }, (res) => {
    res.on("data", (d) => {
      for (const m of reader.push(new Uint8Array(d.buffer, d.byteOffset, d.length))) onMessage(m);
    });
  });
}

const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

// A value changed in the simulator to the stream's frame that covers its gauge.
async function changeToFrame() {
  // A simulator's frames come 60 a second (a fast simulator's rate).
  const sim = await startFake(["--freeze", "--rate", String(simRate)]);
  const server = await serveWith(["--sim", `127.0.0.1:${sim.port}`]);
  await waitLive(server.url);
  const desc = await json(server.url, "/api/panel");
  const box = desc.gauges.find((g) => g.name === "Tarvo5!SWland" && g.window === 0).box;
  const covers = (tiles) => tiles.some(({ x, y, w, h }) => x < box[0] + box[2] && x + w > box[0] && y < box[1] + box[3] && y + h > box[1]);
  let waiting = null;
  const req = openStream(server.url, (m) => {
    if (m.kind !== "frame" || !waiting) return;
    if (covers(m.tiles)) { waiting(); waiting = null; }
  });
  await sleep(1000);  // past the whole first frame
  // Each change, then (to compare) a click on the same switch through the
  // API, whose event goes to the simulator and comes back as its value.
  const measure = async (change) => {
    const times = [];
    for (let i = 0; i < changes; ++i) {
      const shown = new Promise((r) => { waiting = r; });
      const start = performance.now();
      await change(i);
      await Promise.race([shown, sleep(3000)]);
      times.push(performance.now() - start);
      await sleep(60 + Math.random() * 120);
    }
    times.sort((a, b) => a - b);
    return { p50: at(times, 0.5), p99: at(times, 0.99) };
  };
  // The clicks first: a value set on the fake is held there, events and all.
  const point = { x: box[0] + box[2] / 2, y: box[1] + box[3] / 2 };
  const clicked = await measure(async () => {
    for (const action of ["press", "release"]) await request(server.url, "POST", "/api/pointer", JSON.stringify({ ...point, action }));
  });
  const changed = await measure((i) => tell(sim.control, `set LIGHT LANDING ${(i + 1) % 2}`));
  req.destroy();
  server.proc.kill("SIGINT");
  sim.proc.kill();
  return { changed, clicked };
}

async function cpuOver(server) {
  await sleep(1000);
  const before = server.cpu(), t0 = performance.now();
  await sleep(seconds * 1000);
  return (100 * (server.cpu() - before)) / ((performance.now() - t0) / 1000);
}

const latency = await changeToFrame();
const unlinked = await serveWith([]);
const idle = await cpuOver(unlinked);
unlinked.proc.kill("SIGINT");
// The flight's values run between its rows: every frame changes them.
const flying = await startFake(["--flight", join(root, "tests/flights/sample.csv"), "--interpolate"]);
const linked = await serveWith(["--sim", `127.0.0.1:${flying.port}`]);
const live = await waitLive(linked.url);
const busy = await cpuOver(linked);
const rate = (await json(linked.url, "/api/live")).link.data_per_second;
linked.proc.kill("SIGINT");
flying.proc.kill();
void live;

const row = (what, figure) => console.log(`${what.padEnd(64)} ${figure}`);
const ms = ({ p50, p99 }) => `p50 ${p50.toFixed(0)} ms, p99 ${p99.toFixed(0)} ms`;
row(`a value changed in the simulator (${simRate} frames a second) to the frame on the stream`, ms(latency.changed));
row("a click on the switch, to the simulator and back, to the frame", ms(latency.clicked));
row("the server's CPU, no link (idle panel)", `${idle.toFixed(1)} %`);
row(`the server's CPU, linked, a flight's values at ${rate} data a second`, `${busy.toFixed(1)} %`);
process.exit(0);
