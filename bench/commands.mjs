// Whole commands of gaugehost timed from start to exit, as a user runs them: `--version`
// and `--help` beside a program that does nothing (the system's `true`), and `lint` and
// `state` of large panels made here: a panel file of 40 windows and 1000 gauges naming
// 400 modules that are not installed (each looked up letter case aside in every folder
// searched), and a panel folder whose background is a 1.2 MB bitmap of 256 colours with
// a palette of 236 (each pixel's colour checked against it).
//   node bench/commands.mjs [--host GAUGEHOST] [--baseline OLD_GAUGEHOST] [--gauges DIR] [--runs N]
// Defaults: build/native/gaugehost, build/win32, 30 runs a row; the median of the runs.
// With --baseline the same rows for another build, and the ratio. A figure of this
// machine at this moment, not a test: nothing here passes or fails.
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { root, option } from "./serve-support.mjs";

const host = option("--host", join(root, "build/native/gaugehost"));
const baseline = option("--baseline", "");
const gauges = option("--gauges", join(root, "build/win32"));
const runs = Number(option("--runs", "30"));
const work = join(root, "build/bench-commands");

function bigPanel() {
  const lines = ["[Window Titles]"];
  for (let w = 0; w < 40; ++w) lines.push(`window${String(w).padStart(2, "0")}=Window ${w}`);
  let module = 0;
  for (let w = 0; w < 40; ++w) {
    lines.push("", `[Window${String(w).padStart(2, "0")}]`, "size_mm=1024,768", `ident=${10000 + w}`,
               "Background_color=30,30,30");
    for (let g = 0; g < 25; ++g) {
      const name = g < 3 ? "Tarvo5!fuelL" : `Missing${module++ % 400}!Gauge${g}`;
      lines.push(`gauge${String(g).padStart(2, "0")}=${name}, ${(g % 5) * 200}, ${Math.floor(g / 5) * 150}, 180, 140`);
    }
  }
  return lines.join("\r\n") + "\r\n";
}

// A bottom-up 8-bit bitmap with a palette shorter than 256 colours.
function shortPaletteBmp(width, height, colours) {
  const stride = (width + 3) & ~3;
  const pixelsAt = 14 + 40 + 4 * colours;
  const bytes = Buffer.alloc(pixelsAt + stride * height);
  bytes.write("BM", 0, "latin1");
  bytes.writeUInt32LE(bytes.length, 2);
  bytes.writeUInt32LE(pixelsAt, 10);
  bytes.writeUInt32LE(40, 14);
  bytes.writeInt32LE(width, 18);
  bytes.writeInt32LE(height, 22);
  bytes.writeUInt16LE(1, 26);
  bytes.writeUInt16LE(8, 28);
  bytes.writeUInt32LE(colours, 46);
  for (let i = 0; i < colours; ++i) bytes.writeUInt32LE((i * 0x010101) & 0xffffff, 54 + 4 * i);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) bytes[pixelsAt + y * stride + x] = (x + y) % colours;
  return bytes;
}

function makeFixtures() {
  mkdirSync(join(work, "big"), { recursive: true });
  writeFileSync(join(work, "big/panel.cfg"), bigPanel());
  mkdirSync(join(work, "bitmap"), { recursive: true });
  writeFileSync(join(work, "bitmap/panel_main.bmp"), shortPaletteBmp(1024, 1200, 236));
  writeFileSync(join(work, "bitmap/panel.cfg"), [
    "[Window Titles]", "window00=Main Panel", "", "[Window00]", "file=panel_main.bmp", "size_mm=1024,1200",
    "ident=10000", "gauge00=Tarvo5!fuelL, 50, 50, 250, 250", "gauge01=tarvo1!Engine, 320, 50, 320, 320", "",
  ].join("\r\n"));
}

const rows = [
  { name: "an empty program (`true`)", args: null },
  { name: "`--version`", args: ["--version"] },
  { name: "`--help`", args: ["--help"] },
  { name: "`lint` of 1000 gauges, 400 modules missing", args: ["lint", join(work, "big/panel.cfg"), "--gauges", gauges] },
  { name: "`lint` of a 1.2 MB background", args: ["lint", join(work, "bitmap/panel.cfg"), "--gauges", gauges] },
  { name: "`state` of a 1.2 MB background", args: ["state", join(work, "bitmap/panel.cfg"), "--gauges", gauges] },
];

// The median of the runs' times from start to exit, in milliseconds.
function median(program, args) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const started = process.hrtime.bigint();
    const r = spawnSync(program ?? "true", args ?? [], { stdio: "ignore" });
    times.push(Number(process.hrtime.bigint() - started) / 1e6);
    if (r.error) throw r.error;
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

makeFixtures();
const hosts = baseline ? [host, baseline] : [host];
console.log(baseline ? "| Command | ms | ms before | before / now |\n|---|---:|---:|---:|" : "| Command | ms |\n|---|---:|");
for (const row of rows) {
  // The hosts take turns, so that a change in the machine's load falls on both; the
  // middle of three medians. The program that does nothing is the same for both.
  const timed = row.args ? hosts : [null];
  const ms = timed.map(() => []);
  for (let round = 0; round < 3; ++round)
    timed.forEach((h, i) => ms[i].push(median(h, row.args)));
  const best = ms.map((m) => m.sort((a, b) => a - b)[1]);
  if (!baseline) console.log(`| ${row.name} | ${best[0].toFixed(2)} |`);
  else if (!row.args) console.log(`| ${row.name} | ${best[0].toFixed(2)} | | |`);
  else console.log(`| ${row.name} | ${best[0].toFixed(2)} | ${best[1].toFixed(2)} | ${(best[1] / best[0]).toFixed(2)} |`);
}
