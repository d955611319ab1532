// The live preview's push stream, measured for the default panel: the bytes
// of a frame (idle, and with every needle and lever moving) against the
// whole screen as one PNG, the server's CPU with 0, 1, 4 and 8 pages open,
// click to painted in headless Chromium (p50 and p99), the frames a second
// each of 8 pages shows, and with every needle moving a page's bytes and
// state messages a second and Chromium's CPU per page with 1 and 8 pages.
//   node bench/serve-push.mjs [--host GAUGEHOST] [--gauges DIR] [--seconds S]
//                             [--baseline OTHER_GAUGEHOST] [--clicks N]
// Defaults: build/native/gaugehost, build/win32, 5 seconds a row, 60 clicks.
// --baseline measures another build's server (an older one, say) with the
// same pages beside it, and gives the ratios of the two. Linux only (the CPU comes from /proc). A figure of
// this machine at this moment, not a test: nothing here passes or fails;
// compare the rows of one run, as the machine's load moves them all.
import http from "node:http";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { apiClient, root, option, startServe } from "./serve-support.mjs";

const host = option("--host", join(root, "build/native/gaugehost"));
const gauges = option("--gauges", join(root, "build/win32"));
const baseline = option("--baseline", null);
const seconds = Number(option("--seconds", "5"));
const clicks = Number(option("--clicks", "60"));
const { chromium } = await import(join(root, "tests/browser/node_modules/playwright-core/index.mjs"));

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ticksPerSecond = 100;  // /proc's clock ticks (USER_HZ) on Linux

async function startServer(program) {
  const { proc, url } = await startServe(program, gauges);
  const cpu = () => {
    const fields = readFileSync(`/proc/${proc.pid}/stat`, "utf8").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;  // utime + stime, seconds
  };
  const stop = () => proc.kill("SIGINT");
  process.on("exit", stop);  // also when the benchmark fails
  return { url, proc, cpu, stop };
}

const api = apiClient(4);
const { request, json: getJson } = api;
const set = (url, token, value) => request(url, "POST", "/api/set", JSON.stringify({ token, value }));

// Every needle and lever moving: the variables that are not on/off switches
// or the clock, each on a wave of its own (a full swing in about 11 s, as
// in a lively flight), set more often than the updates come (a round every
// 20 ms after the last one's answers), so that every update has new goals
// and so a new picture.
function moveNeedles(url, desc) {
  const moving = desc.variables.filter((v) => v.high - v.low > 1 && !["clock_hours", "clock_minutes", "clock_seconds"].includes(v.name));
  let running = true, t = 0;
  const done = (async () => {
    while (running) {
      t += 1;
      await Promise.all(moving.map((v, i) =>
        set(url, v.token, v.low + (v.high - v.low) * (0.5 + 0.45 * Math.sin(t * 0.015 + i)))));
      await sleep(20);
    }
  })();
  return async () => { running = false; await done; };
}

// A page's stream, each whole message handed to `onEvent` as
// { kind: "frame" | "live", bytes, whole, tiles: [[x, y, w, h]] }: the framed
// binary stream (serve/stream.h), or the Server-Sent Events of an older
// build given as --baseline.
function openStream(url, onEvent) {
  let pending = Buffer.alloc(0);
  return http.get({ host: url.hostname, port: url.port, path: "/api/stream" }, (res) => {
    const binary = res.headers["content-type"] === "application/octet-stream";
    res.on("data", (d) => {
      pending = Buffer.concat([pending, d]);
      if (binary) {
        while (pending.length >= 4 && pending.length >= 4 + pending.readUInt32LE(0)) {
          const length = pending.readUInt32LE(0), kind = pending[4];
          if (kind === 1) {
            const tiles = [];
            for (let i = 0, at = 45; i < pending.readUInt32LE(41); ++i, at += 20 + pending.readUInt32LE(at + 16))
              tiles.push([0, 4, 8, 12].map((o) => pending.readUInt32LE(at + o)));
            onEvent({ kind: "frame", bytes: 4 + length, whole: pending.readBigUInt64LE(17) === 0n, tiles });
          } else if (kind === 2) {
            onEvent({ kind: "live", bytes: 4 + length });
          }
          pending = pending.subarray(4 + length);
        }
        return;
      }
      const events = pending.toString("latin1").split("\n\n");
      pending = Buffer.from(events.pop(), "latin1");  // not whole yet
      for (const e of events) {
        if (e.startsWith("event: frame")) {
          const m = JSON.parse(e.slice(e.indexOf("\ndata: ") + 7));
          onEvent({ kind: "frame", bytes: e.length + 2, whole: m.from === 0, tiles: m.tiles });
        } else if (e.startsWith("event: live")) {
          onEvent({ kind: "live", bytes: e.length + 2 });
        }
      }
    });
  });
}

// The stream read for `ms`: bytes of each frame after the first whole one,
// and of the state messages.
function readStream(url, ms) {
  return new Promise((resolve, reject) => {
    const frames = [], lives = [];
    const req = openStream(url, (e) => {
      if (e.kind === "frame") frames.push({ bytes: e.bytes, whole: e.whole });
      else lives.push(e.bytes);
    });
    req.on("error", reject);
    setTimeout(() => { req.destroy(); resolve({ frames: frames.filter((f) => !f.whole), wholes: frames.filter((f) => f.whole), lives }); }, ms);
  });
}

// Click to frame on the stream, without a browser: a press and release on the
// landing light switch through the API, to the first frame event whose tiles
// cover the switch. The server's share of click to painted.
function clickToStream(url, desc) {
  const box = desc.gauges.find((g) => g.name === "Tarvo5!SWland" && g.window === 0).box;
  const covers = (tiles) => tiles.some(([x, y, w, h]) => x < box[0] + box[2] && x + w > box[0] && y < box[1] + box[3] && y + h > box[1]);
  return new Promise((resolve, reject) => {
    let waiting = null;
    const req = openStream(url, (e) => {
      if (e.kind !== "frame" || !waiting) return;
      if (covers(e.tiles)) { waiting(); waiting = null; }
    });
    req.on("error", reject);
    (async () => {
      await sleep(1000);  // past the whole first frame
      const point = { x: box[0] + box[2] / 2, y: box[1] + box[3] / 2 };
      const times = [];
      for (let i = 0; i < clicks; ++i) {
        const start = performance.now();
        const shown = new Promise((r) => { waiting = r; });
        for (const action of ["press", "release"]) await request(url, "POST", "/api/pointer", JSON.stringify({ ...point, action }));
        await Promise.race([shown, sleep(3000)]);
        times.push(performance.now() - start);
        await sleep(80 + Math.random() * 120);
      }
      req.destroy();
      times.sort((a, b) => a - b);
      resolve({ p50: at(times, 0.5), p99: at(times, 0.99) });
    })().catch(reject);
  });
}

const mean = (xs) => xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);
const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
const kb = (n) => (n / 1024).toFixed(1);

// Headless Chromium; each page in a context of its own, as pages on devices
// of their own (one profile holds at most 6 connections to a server, and
// every page that shows the panel holds one for its stream).
async function launch() {
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium", headless: true,
    args: ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-sync",
           "--disable-background-timer-throttling", "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows"],
  });
  return {
    async newPage() {
      const context = await browser.newContext({ viewport: { width: 1800, height: 1000 } });
      const page = await context.newPage();
      page.once("close", () => context.close().catch(() => {}));
      return page;
    },
    close: () => browser.close(),
  };
}

// The CPU of every process of the browser (this program's children and
// theirs, the servers left out), in seconds.
function browserCpu(servers) {
  const parent = new Map(), cpu = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const fields = readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1].split(" ");
      parent.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
    } catch { /* gone meanwhile */ }
  }
  const ours = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === process.pid) return true;
    return false;
  };
  let total = 0;
  for (const [pid, seconds] of cpu) if (pid !== process.pid && !servers.includes(pid) && ours(pid)) total += seconds;
  return total;
}

// The browser's CPU per page (share of one core) with `count` pages open,
// every needle moving, over `seconds`.
async function browserCpuPerPage(server, browser, desc, count) {
  const stop = moveNeedles(server.url, desc);
  const pages = [];
  for (let i = 0; i < count; ++i) {
    const page = await browser.newPage();
    await page.goto(server.url.href);
    pages.push(page);
  }
  await sleep(1500);
  const c0 = browserCpu([server.proc.pid]), t0 = performance.now();
  await sleep(seconds * 1000);
  const share = (browserCpu([server.proc.pid]) - c0) / ((performance.now() - t0) / 1000) / count;
  for (const page of pages) await page.close();
  await stop();
  await sleep(300);
  return share;
}

// What one page is sent a second with every needle moving: bytes, and state messages.
async function streamRates(server, desc) {
  const stop = moveNeedles(server.url, desc);
  await sleep(500);
  const read = await readStream(server.url, seconds * 1000);
  await stop();
  const bytes = [...read.frames, ...read.wholes].reduce((n, f) => n + f.bytes, 0) + read.lives.reduce((n, b) => n + b, 0);
  return { bytes: bytes / seconds, states: read.lives.length / seconds };
}

// The server's CPU (share of one core) with `count` pages open, over `seconds`.
async function cpuWithPages(server, browser, count) {
  const pages = [];
  for (let i = 0; i < count; ++i) {
    const page = await browser.newPage();
    await page.goto(server.url.href);
    pages.push(page);
  }
  await sleep(1500);  // the first whole frames sent
  const c0 = server.cpu(), t0 = performance.now();
  await sleep(seconds * 1000);
  const share = (server.cpu() - c0) / ((performance.now() - t0) / 1000);
  for (const page of pages) await page.close();
  await sleep(300);
  return share;
}

// Frames a second each page shows (the canvas's painted count, or for a page
// without it, the frame of its picture changing).
async function framesPerPage(server, browser, count) {
  const pages = [];
  for (let i = 0; i < count; ++i) {
    const page = await browser.newPage();
    await page.goto(server.url.href);
    await page.evaluate(() => {
      window.__shown = 0;
      window.addEventListener("preview-frame", () => { window.__shown += 1; });
    });
    pages.push(page);
  }
  await sleep(1500);
  const start = await Promise.all(pages.map((p) => p.evaluate(() => window.__shown)));
  const t0 = performance.now();
  await sleep(seconds * 1000);
  const end = await Promise.all(pages.map((p) => p.evaluate(() => window.__shown)));
  const elapsed = (performance.now() - t0) / 1000;
  for (const page of pages) await page.close();
  return end.map((e, i) => (e - start[i]) / elapsed);
}

// Click to painted: a press on the landing light switch, from the page's
// pointerdown to the first animation frame after the frame that redrew the
// switch; a random wait between clicks so that they fall anywhere in a tick.
async function clickToPainted(server, browser, desc, view = "") {
  const page = await browser.newPage();
  await page.goto(server.url.href + view);
  await page.waitForFunction(() => document.getElementById("screen").dataset.frame);
  const box = desc.gauges.find((g) => g.name === "Tarvo5!SWland" && g.window === 0).box;
  const r = await page.locator("#screen").boundingBox();
  const x = r.x + (box[0] + box[2] / 2) * r.width / desc.screen.width;
  const y = r.y + (box[1] + box[3] / 2) * r.height / desc.screen.height;
  const times = [];
  let missed = 0;  // clicks whose frame did not come within 3 s
  for (let i = 0; i < clicks; ++i) {
    // The listeners are in place before the click (awaited: the page takes
    // input before script from the benchmark when it is busy).
    await page.evaluate((box) => {
      window.__painted = new Promise((resolve) => {
        let pressed = null;
        const onDown = () => { pressed = performance.now(); };
        const onFrame = (e) => {
          if (pressed === null) return;
          const hit = e.detail.tiles.some(([tx, ty, tw, th]) => tx < box[0] + box[2] && tx + tw > box[0] && ty < box[1] + box[3] && ty + th > box[1]);
          if (!hit) return;
          window.removeEventListener("preview-frame", onFrame);
          document.getElementById("stage").removeEventListener("pointerdown", onDown, true);
          requestAnimationFrame(() => resolve(performance.now() - pressed));
        };
        document.getElementById("stage").addEventListener("pointerdown", onDown, true);
        window.addEventListener("preview-frame", onFrame);
      });
    }, box);
    await page.mouse.click(x, y);
    const time = await Promise.race([page.evaluate(() => window.__painted), sleep(3000).then(() => null)]);
    if (time === null) {
      ++missed;
      await page.reload();  // a listener left behind must not take the next click
      await page.waitForFunction(() => document.getElementById("screen").dataset.frame);
    } else {
      times.push(time);
    }
    await sleep(80 + Math.random() * 120);
  }
  await page.close();
  times.sort((a, b) => a - b);
  return { p50: at(times, 0.5), p99: at(times, 0.99), missed };
}

const server = await startServer(host);
const desc = await getJson(server.url, "/api/panel");
const wholePng = (await request(server.url, "GET", "/api/screen.png")).length;
const browser = await launch();

const rows = [];
const row = (what, figure, goal = "") => { rows.push([what, figure, goal]); console.error(`${what}: ${figure}`); };

const idle = await readStream(server.url, seconds * 1000);
let stop = moveNeedles(server.url, desc);
await sleep(500);
const moving = await readStream(server.url, seconds * 1000);
await stop();
const idleFrame = mean(idle.frames.map((f) => f.bytes));
row("whole screen as one PNG", `${kb(wholePng)} KB`);
row("first whole frame on the stream", `${kb(mean(idle.wholes.map((f) => f.bytes)))} KB`);
row("bytes per frame, idle", `${(idleFrame / 1024).toFixed(2)} KB (1/${Math.round(wholePng / idleFrame)} of the PNG)`, "≤ 1/100 of the PNG");
row("bytes per frame, every needle moving", `${kb(mean(moving.frames.map((f) => f.bytes)))} KB`);
row("side panel state message, idle / every needle moving", `${(mean(idle.lives) / 1024).toFixed(2)} KB / ${(mean(moving.lives) / 1024).toFixed(2)} KB`);
row("frames a second on the stream, idle / moving",
    `${(idle.frames.length / seconds).toFixed(1)} / ${(moving.frames.length / seconds).toFixed(1)}`);

// The server's CPU with the needles still: the clock alone changes (today's
// page fetched the whole screen for every update all the same).
const still = {};
for (const n of [0, 1, 4, 8]) still[n] = await cpuWithPages(server, browser, n);
row("server CPU, 0 / 1 / 4 / 8 pages, the needles still", [0, 1, 4, 8].map((n) => `${(100 * still[n]).toFixed(1)} %`).join(" / "));

// The server's CPU while every needle moves (a new frame every update, as
// today's page had with the clock moving); 0 pages: the needles' requests alone.
stop = moveNeedles(server.url, desc);
const cpu = {};
for (const n of [0, 1, 4, 8]) cpu[n] = await cpuWithPages(server, browser, n);
await stop();
row("server CPU, 0 / 1 / 4 / 8 pages, every needle moving", [0, 1, 4, 8].map((n) => `${(100 * cpu[n]).toFixed(1)} %`).join(" / "));
row("server CPU per page, 1 / 8 pages (less 0 pages)",
    `${(100 * (cpu[1] - cpu[0])).toFixed(1)} % / ${(100 * (cpu[8] - cpu[0]) / 8).toFixed(1)} % of a core`);
const served = await clickToStream(server.url, desc);
row("click to frame on the stream (the server's share, no browser)", `p50 ${served.p50.toFixed(0)} ms, p99 ${served.p99.toFixed(0)} ms`);
for (const [view, what] of [["", "the page with its side panel"], ["?screen", "the screen alone (/?screen)"]]) {
  const click = await clickToPainted(server, browser, desc, view);
  row(`click to painted (headless Chromium), ${what}`, `p50 ${click.p50.toFixed(0)} ms, p99 ${click.p99.toFixed(0)} ms` + (click.missed ? ` (${click.missed} of ${clicks} clicks never painted)` : ""), "p50 ≤ 55 ms");
}

stop = moveNeedles(server.url, desc);
const fps = await framesPerPage(server, browser, 8);
await stop();
row("frames a second shown by each of 8 pages, needles moving",
    `${Math.min(...fps).toFixed(1)} to ${Math.max(...fps).toFixed(1)}`, "18");
const rates = await streamRates(server, desc);
row("a page's stream, every needle moving: KB a second, state messages a second",
    `${kb(rates.bytes)} KB/s, ${rates.states.toFixed(1)}/s`, "≤ 19 state messages a second");
const pageCpu = { 1: await browserCpuPerPage(server, browser, desc, 1), 8: await browserCpuPerPage(server, browser, desc, 8) };
row("Chromium's CPU per page, 1 / 8 pages, every needle moving",
    `${(100 * pageCpu[1]).toFixed(1)} % / ${(100 * pageCpu[8]).toFixed(1)} % of a core`);
server.stop();

if (baseline) {
  const old = await startServer(baseline);
  const oldStill = { 0: await cpuWithPages(old, browser, 0), 1: await cpuWithPages(old, browser, 1) };
  row("baseline server CPU, 0 / 1 page, the needles still", `${(100 * oldStill[0]).toFixed(1)} % / ${(100 * oldStill[1]).toFixed(1)} %`);
  row("server CPU with one page, the needles still, against the baseline",
      `1/${Math.round(oldStill[1] / Math.max(still[1], 1e-3))}`, "≤ 1/10");
  const stopOld = moveNeedles(old.url, desc);  // the same variables, by token
  const oldMoving = { 0: await cpuWithPages(old, browser, 0), 1: await cpuWithPages(old, browser, 1) };
  await stopOld();
  row("baseline server CPU, 0 / 1 page, every needle moving", `${(100 * oldMoving[0]).toFixed(1)} % / ${(100 * oldMoving[1]).toFixed(1)} %`);
  const oldRates = await streamRates(old, desc);
  row("baseline page's stream, every needle moving: KB a second, state messages a second",
      `${kb(oldRates.bytes)} KB/s, ${oldRates.states.toFixed(1)}/s`);
  row("a page's bytes a second against the baseline", (rates.bytes / oldRates.bytes).toFixed(2), "≤ 0.8");
  const oldPageCpu = { 1: await browserCpuPerPage(old, browser, desc, 1), 8: await browserCpuPerPage(old, browser, desc, 8) };
  row("baseline Chromium's CPU per page, 1 / 8 pages, every needle moving",
      `${(100 * oldPageCpu[1]).toFixed(1)} % / ${(100 * oldPageCpu[8]).toFixed(1)} % of a core`);
  row("Chromium's CPU per page against the baseline, 1 / 8 pages",
      `${(pageCpu[1] / oldPageCpu[1]).toFixed(2)} / ${(pageCpu[8] / oldPageCpu[8]).toFixed(2)}`, "≤ 0.6");
  old.stop();
}
await browser.close();
api.close();

console.log("| What | Measured | Goal |");
console.log("|---|---|---|");
for (const [what, figure, goal] of rows) console.log(`| ${what} | ${figure} | ${goal} |`);
