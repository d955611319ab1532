// A move in the live preview's editor, measured on the default panel and on
// the biggest real panel of the tests (tests/edit/other_aircraft.cfg): the
// move applied (POST /api/edit up to its answer, the panel shown moved to it) and
// its frame on the stream (from the request to the first frame event whose
// tiles cover the gauge where it was or now stands), p50 and p99.
//   node bench/serve-edit.mjs [--host GAUGEHOST] [--gauges DIR] [--moves N]
// Defaults: build/native/gaugehost, build/win32, 60 moves a panel, each back
// and forth by 20 units, a random wait between them so that they fall
// anywhere in a tick. A figure of this machine at this moment, not a test.
import http from "node:http";
import { join } from "node:path";
import { apiClient, root, option, startServe } from "./serve-support.mjs";

const host = option("--host", join(root, "build/native/gaugehost"));
const gauges = option("--gauges", join(root, "build/win32"));
const moves = Number(option("--moves", "60"));
const panels = [
  { file: "panels/tarvo/panel.cfg", section: "Window00", gauge: "Tarvo5!SWland" },
  { file: "tests/edit/other_aircraft.cfg", section: "Window00", gauge: "Tarvo5!SWland" },
];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const at = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

// One connection kept, as a page keeps it.
const api = apiClient(1, { strict: true });
const { request, json: getJson } = api;

// The gauge's line in the layout, and its box on the screen.
async function placed(url, section, name) {
  const layout = await getJson(url, "/api/layout");
  const g = layout.gauges.find((g) => g.section === section && g.name === name);
  const w = layout.windows.find((w) => w.section === section);
  const [ox, oy] = w.box;
  return { key: g.key, x: g.x, y: g.y, box: [ox + g.box[0], oy + g.box[1], g.box[2], g.box[3]] };
}

async function measure(panel) {
  const { proc, url } = await startServe(host, gauges, join(root, panel.file));
  try {
    const start = await placed(url, panel.section, panel.gauge);
    const move = (x) => request(url, "POST", "/api/edit",
                                JSON.stringify({ op: "move", section: panel.section, gauge: start.key, x, y: start.y }));
    await move(start.x + 20);
    const moved = await placed(url, panel.section, panel.gauge);
    await move(start.x);
    const boxes = [start.box, moved.box];
    const covers = (tiles) => tiles.some(([x, y, w, h]) =>
      boxes.some((b) => x < b[0] + b[2] && x + w > b[0] && y < b[1] + b[3] && y + h > b[1]));

    let waiting = null;
    const stream = http.get({ host: url.hostname, port: url.port, path: "/api/stream" }, (res) => {
      let text = "";
      res.setEncoding("latin1");
      res.on("data", (d) => {
        const events = (text + d).split("\n\n");
        text = events.pop();
        for (const e of events)
          if (e.startsWith("event: frame") && waiting && covers(JSON.parse(e.slice(e.indexOf("\ndata: ") + 7)).tiles)) {
            waiting(performance.now());
            waiting = null;
          }
      });
    });
    await sleep(1000);  // past the whole first frame
    const applied = [], framed = [];
    for (let i = 0; i < moves; ++i) {
      const shown = new Promise((r) => { waiting = r; });
      const t0 = performance.now();
      await move(i % 2 === 0 ? moved.x : start.x);
      applied.push(performance.now() - t0);
      const t1 = await Promise.race([shown, sleep(3000).then(() => null)]);
      if (t1 !== null) framed.push(t1 - t0);
      waiting = null;
      await sleep(80 + Math.random() * 120);
    }
    stream.destroy();
    applied.sort((a, b) => a - b);
    framed.sort((a, b) => a - b);
    return { applied, framed };
  } finally {
    proc.kill("SIGINT");
  }
}

console.log("| Panel | Move applied p50 / p99 | Its frame on the stream p50 / p99 | Goal |");
console.log("|---|---|---|---|");
for (const panel of panels) {
  const { applied, framed } = await measure(panel);
  const ms = (xs) => `${at(xs, 0.5).toFixed(1)} / ${at(xs, 0.99).toFixed(1)} ms`;
  const missed = moves - framed.length;
  console.log(`| \`${panel.file}\` | ${ms(applied)} | ${ms(framed)}${missed ? ` (${missed} of ${moves} never shown)` : ""} | 2 ms / 5 ms (p50) |`);
}
api.close();
