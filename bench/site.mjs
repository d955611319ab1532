// The static site (build/web) in headless Chromium from a static server on
// loopback: navigation to the first frame painted (p50 and p90 of fresh
// browsers), a frame with every needle and lever moving in the page against
// the same frame of the native build on one core (tarvo_bench's
// BM_WebPageFrameNeedlesMoving, run in the same go), and the site's size,
// raw and gzipped: the program, the modules, the data and the page apart.
//   node bench/site.mjs [--site build/web] [--bench build/native/tarvo_bench] [--loads 9] [--frames 200]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, relative } from "node:path";
import { gzipSync } from "node:zlib";
import { root, option } from "./serve-support.mjs";

const { launchBrowser, startStaticServer } = await import(join(root, "tests/browser/support.mjs"));
const site = option("--site", join(root, "build/web"));
const benchProgram = option("--bench", join(root, "build/native/tarvo_bench"));
const loads = Number(option("--loads", "9"));
const frames = Number(option("--frames", "200"));

const row = (what, value, goal = "") => console.log(`| ${what} | ${value} | ${goal} |`);
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(p * xs.length))];

const server = await startStaticServer(site);
console.log("| measure | figure | goal |\n|---|---|---|");

// Navigation to the first frame on the canvas, in a fresh browser each time
// (nothing cached).
const firsts = [];
for (let i = 0; i < loads; ++i) {
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.addInitScript(() => {
    window.addEventListener("preview-frame", () => { window.firstFrameMs ??= performance.now(); });
  });
  await page.goto(server.url);
  await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { timeout: 60000 });
  firsts.push(await page.evaluate(() => window.firstFrameMs));
  await browser.close();
}
row(`navigation to first frame painted, ${loads} fresh browsers`, `p50 ${pct(firsts, 0.5).toFixed(0)} ms, p90 ${pct(firsts, 0.9).toFixed(0)} ms`, "p50 within 300 ms");

// A frame with every needle moving, in the page: the page's own loop
// stopped, each frame the variables set, one tick, the tiles as ImageData.
const browser = await launchBrowser();
const page = await browser.newPage();
await page.goto(server.url);
await page.waitForFunction(() => document.getElementById("screen").dataset.frame, null, { timeout: 60000 });
const pageMs = await page.evaluate(async (count) => {
  // The page's own loop waits: this runs without a break.
  const { calls } = window.tarvoSite;
  const desc = JSON.parse(calls.callText("GET", "/api/panel").text);
  const moving = desc.variables.filter((v) => v.high - v.low > 1 && !["clock_hours", "clock_minutes", "clock_seconds"].includes(v.name));
  calls.frame(-1);
  const run = (n, t0) => {
    for (let t = t0; t < t0 + n; ++t) {
      moving.forEach((v, i) => calls.callText("POST", "/api/set",
        `{"token":${v.token},"value":${(v.low + (v.high - v.low) * (0.5 + 0.45 * Math.sin(t * 0.3 + i))).toFixed(6)}}`));
      calls.tick();
      calls.frame(-1);
    }
  };
  run(20, 1);  // warm
  const start = performance.now();
  run(count, 21);
  return (performance.now() - start) / count;
}, frames);
await browser.close();
await server.stop();

let nativeMs = null;
try {
  const out = join(mkdtempSync(join(tmpdir(), "tarvo-site-bench-")), "native.json");
  execFileSync("taskset", ["-c", "0", benchProgram, "--benchmark_filter=BM_WebPageFrameNeedlesMoving",
    `--benchmark_out=${out}`, "--benchmark_out_format=json", "--benchmark_min_time=2"], { stdio: "ignore" });
  const b = JSON.parse(readFileSync(out, "utf8")).benchmarks[0];
  rmSync(dirname(out), { recursive: true, force: true });
  nativeMs = b.real_time / (b.time_unit === "ms" ? 1 : b.time_unit === "us" ? 1000 : 1e6);
} catch (e) {
  console.error(`bench/site.mjs: the native figure needs ${benchProgram} (./bench.sh builds it): ${e.message}`);
}
row("a frame, every needle moving, in the page", `${pageMs.toFixed(2)} ms`);
if (nativeMs !== null) {
  row("the same frame natively, one core", `${nativeMs.toFixed(2)} ms`);
  row("page against native", `${(pageMs / nativeMs).toFixed(2)}×`, "within 1.5×");
}

// The site's size by part.
const parts = { program: [], modules: [], data: [], page: [] };
const walk = (dir) => readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
  e.isDirectory() ? walk(join(dir, e.name)) : [join(dir, e.name)]);
for (const file of walk(site)) {
  const rel = relative(site, file);
  const part = rel.startsWith("gaugehost-page.") ? "program"
    : /^data\/[^/]+\.wasm$/.test(rel) ? "modules" : rel === "index.html" ? "page" : "data";
  parts[part].push(file);
}
const sizes = (files) => files.reduce(([raw, gz], f) => [raw + statSync(f).size, gz + gzipSync(readFileSync(f), { level: 9 }).length], [0, 0]);
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const totals = {};
for (const [part, files] of Object.entries(parts)) {
  totals[part] = sizes(files);
  row(`size: ${part} (${files.length} files), raw / gzip`, `${kb(totals[part][0])} / ${kb(totals[part][1])}`);
}
row("size: program and modules, gzip", kb(totals.program[1] + totals.modules[1]), "within 250 KB");
