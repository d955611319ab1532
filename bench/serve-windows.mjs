// What window streams hold of the server's memory: a copy of the default
// panel with 32 windows (the main panel, the fuel sub panel and 30 closed
// copies of the main panel), 31 pages of /api/stream?window=NN, each window
// alone; the server's resident memory before, with them open, and after they
// closed (past the server's trim of freed memory, every 10 s).
//   node bench/serve-windows.mjs [--host GAUGEHOST] [--gauges DIR] [--baseline OTHER_GAUGEHOST]
// Linux only (the memory comes from /proc). A figure, not a test.
import http from "node:http";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { root, option, startServe } from "./serve-support.mjs";

const host = option("--host", join(root, "build/native/gaugehost"));
const gauges = option("--gauges", join(root, "build/win32"));
const baseline = option("--baseline", null);
const copies = 30;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The panel: each copy a [WindowNN] of the main panel's lines, closed.
const folder = mkdtempSync(join(tmpdir(), "tarvo-windows-"));
process.on("exit", () => rmSync(folder, { recursive: true, force: true }));
const source = join(root, "panels/tarvo");
for (const file of readdirSync(source)) if (file.endsWith(".bmp")) cpSync(join(source, file), join(folder, file));
let text = readFileSync(join(source, "panel.cfg"), "utf8");
const main = text.slice(text.indexOf("[Window00]"), text.indexOf("\n[", text.indexOf("[Window00]")));
let titles = "", windows = "";
for (let n = 2; n < 2 + copies; ++n) {
  const nn = String(n).padStart(2, "0");
  titles += `window${nn}=Copy ${n}\n`;
  windows += "\n" + main.replace("[Window00]", `[Window${nn}]`).replace("visible=1", "visible=0").replace("ident=10000", `ident=${20000 + n}`) + "\n";
}
text = text.replace("[Window Titles]\n", "[Window Titles]\n" + titles) + windows;
writeFileSync(join(folder, "panel.cfg"), text);

async function measure(program) {
  const { proc, url } = await startServe(program, gauges, join(folder, "panel.cfg"));
  const rss = () => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${proc.pid}/status`, "utf8"))[1]) / 1024;
  await sleep(1500);
  const before = rss();
  const pages = [];
  for (let n = 1; n < 2 + copies; ++n)
    pages.push(http.get({ host: url.hostname, port: url.port, path: `/api/stream?window=${n}` }, (res) => res.resume()));
  await sleep(8000);
  const open = rss();
  for (const page of pages) page.destroy();
  await sleep(12000);
  const after = rss();
  proc.kill("SIGINT");
  return `${before.toFixed(0)} MB / ${open.toFixed(0)} MB / ${after.toFixed(0)} MB`;
}

console.log("| Server | Resident before / with 31 window streams / 12 s after they closed |");
console.log("|---|---|");
console.log(`| this build | ${await measure(host)} |`);
if (baseline) console.log(`| baseline | ${await measure(baseline)} |`);
