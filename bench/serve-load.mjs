// Load on the live preview's server: requests a second and the latency's
// median and 99th percentile for GET /api/state, GET /api/screen.png and
// POST /api/pointer, with 1, 8 and 64 clients, each on a connection of its
// own that it keeps (as a page does), one request after another.
//   node bench/serve-load.mjs [--host GAUGEHOST] [--gauges DIR] [--seconds S]
// Defaults: build/native/gaugehost, build/win32, 3 seconds a row. A figure of
// this machine at this moment, not a test: nothing here passes or fails.
import http from "node:http";
import { join } from "node:path";
import { root, option, startServe } from "./serve-support.mjs";

const host = option("--host", join(root, "build/native/gaugehost"));
const gauges = option("--gauges", join(root, "build/win32"));
const seconds = Number(option("--seconds", "3"));

const { proc: server, url } = await startServe(host, gauges);

const pointer = JSON.stringify({ x: 400, y: 300, action: "move" });
const routes = [
  { name: "GET /api/state", method: "GET", path: "/api/state" },
  { name: "GET /api/screen.png", method: "GET", path: "/api/screen.png" },
  { name: "POST /api/pointer", method: "POST", path: "/api/pointer", body: pointer },
];

function once(agent, route) {
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const req = http.request({ host: url.hostname, port: url.port, method: route.method, path: route.path, agent,
                               headers: route.body ? { "Content-Type": "application/json", "Content-Length": route.body.length } : {} },
                             (res) => {
                               res.on("data", () => {});
                               res.on("end", () => (res.statusCode === 200 ? resolve(performance.now() - started)
                                                                            : reject(new Error(`${route.name}: ${res.statusCode}`))));
                             });
    req.on("error", reject);
    req.end(route.body);
  });
}

async function row(route, clients) {
  const agent = new http.Agent({ keepAlive: true, maxSockets: clients });
  const latencies = [];
  const end = performance.now() + seconds * 1000;
  await Promise.all(Array.from({ length: clients }, async () => {
    while (performance.now() < end) latencies.push(await once(agent, route));
  }));
  agent.destroy();
  latencies.sort((a, b) => a - b);
  const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
  return { rate: latencies.length / seconds, p50: at(0.5), p99: at(0.99) };
}

console.log("| Request | Clients | Requests/s | p50 ms | p99 ms |");
console.log("|---|---:|---:|---:|---:|");
for (const route of routes)
  for (const clients of [1, 8, 64]) {
    const r = await row(route, clients);
    console.log(`| \`${route.name}\` | ${clients} | ${r.rate.toFixed(0)} | ${r.p50.toFixed(2)} | ${r.p99.toFixed(2)} |`);
  }
server.kill("SIGINT");
