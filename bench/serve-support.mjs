// What the preview's benchmarks share: their options and the server they
// measure, `gaugehost serve` of the default panel on a free port.
import { spawn } from "node:child_process";
import http from "node:http";
import { join } from "node:path";

export const root = new URL("..", import.meta.url).pathname;

// The value after `name` on the command line, or `fallback`.
export function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
}

// Starts `PROGRAM serve` of a panel (the default one unless named), with any
// further options, and resolves with the process and its address once it
// prints where it listens.
export async function startServe(program, gauges, panel = join(root, "panels/tarvo/panel.cfg"), extra = []) {
  const proc = spawn(program, ["serve", panel, "--port", "0", "--gauges", gauges, ...extra],
                     { stdio: ["ignore", "pipe", "inherit"] });
  const url = await new Promise((resolve, reject) => {
    let out = "";
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /at (http:\/\/\S+\/)/.exec(out);
      if (m) resolve(new URL(m[1]));
    });
    proc.on("exit", (code) => reject(new Error(`gaugehost serve ended (${code})`)));
  });
  return { proc, url };
}

// A client of the API on kept connections, as a page keeps them: request()
// resolves with the answer's bytes (with `strict`, only a 200's, else it
// rejects with the status), json() with the answer read as JSON.
export function apiClient(maxSockets, { strict = false } = {}) {
  const agent = new http.Agent({ keepAlive: true, maxSockets });
  function request(url, method, path, body) {
    return new Promise((resolve, reject) => {
      const headers = body ? { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(body) } : {};
      const req = http.request({ host: url.hostname, port: url.port, method, path, agent, headers }, (res) => {
        const chunks = [];
        res.on("data", (d) => chunks.push(d));
        res.on("end", () => {
          const bytes = Buffer.concat(chunks);
          if (strict && res.statusCode !== 200) reject(new Error(`${path}: ${res.statusCode} ${bytes}`));
          else resolve(bytes);
        });
      });
      req.on("error", reject);
      req.end(body);
    });
  }
  const json = async (url, path) => JSON.parse(await request(url, "GET", path));
  return { request, json, close: () => agent.destroy() };
}
