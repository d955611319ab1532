// What the browser tests share: starting gaugehost serve on a free port of
// 127.0.0.1, Debian's Chromium driven by playwright-core (never a browser of
// Playwright's own), and small waits that poll until a condition holds.
import { spawn } from "node:child_process";
import { cpSync, mkdtempSync, rmSync, accessSync, constants } from "node:fs";
import { tmpdir } from "node:os";
import { join, delimiter } from "node:path";
import { chromium } from "playwright-core";

export const sourceDir = process.env.TARVO_SOURCE_DIR ?? new URL("../..", import.meta.url).pathname;
export const nativeHost = process.env.TARVO_GAUGEHOST ?? join(sourceDir, "build/native/gaugehost");
export const win32Dir = process.env.TARVO_WIN32_DIR ?? join(sourceDir, "build/win32");

// Starts `gaugehost serve PANEL --port 0 ARGS...` (under Wine when `wine`),
// and resolves once it prints where it listens.
export async function startServer({ panel, args = [], wine = false, env = {} }) {
  const command = wine ? join(sourceDir, "cmake/wine-run.sh") : nativeHost;
  const argv = wine ? [join(win32Dir, "gaugehost.exe"), "serve", panel, "--port", "0", ...args]
                    : ["serve", panel, "--port", "0", "--gauges", win32Dir, ...args];
  const proc = spawn(command, argv, { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "", stderr = "";
  proc.stdout.on("data", (d) => { stdout += d; });
  proc.stderr.on("data", (d) => { stderr += d; });
  // A program that cannot be started (a wrong path) ends the wait as well.
  const exited = new Promise((resolve) => {
    proc.on("exit", (code, signal) => resolve({ code, signal }));
    proc.on("error", (error) => resolve({ error: `${command}: ${error.message}` }));
  });
  const url = await new Promise((resolve, reject) => {
    const timer = setInterval(() => {
      const m = /at (http:\/\/\S+\/)/.exec(stdout);
      if (m) { clearInterval(timer); resolve(m[1]); }
    }, 50);
    exited.then((how) => { clearInterval(timer); reject(new Error(`gaugehost serve ended (${JSON.stringify(how)}): ${stderr}`)); });
  });
  return {
    url, proc, exited,
    output: () => ({ stdout, stderr }),
    // Ctrl-C, and how it ended.
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) proc.kill("SIGINT");
      return exited;
    },
  };
}

function onPath(name) {
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    const candidate = join(dir, name);
    try { accessSync(candidate, constants.X_OK); return candidate; } catch { /* next */ }
  }
  throw new Error(`${name} is not on PATH (scripts/install-deps.sh installs Debian's chromium)`);
}

// Headless Chromium with a fresh profile and nothing that reaches the network;
// `options` as playwright takes them for a context (a viewport, hasTouch).
export async function launchBrowser(options = {}) {
  const profile = mkdtempSync(join(tmpdir(), "tarvo-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: onPath("chromium"),
    headless: true,
    viewport: { width: 1800, height: 1000 },
    args: ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    ...options,
  });
  return {
    context,
    newPage: () => context.newPage(),
    async close() { await context.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

export async function json(url, path, body) {
  const res = await fetch(new URL(path, url), body === undefined ? {} : {
    method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify(body),
  });
  return { status: res.status, body: await res.json() };
}

// Polls `probe` until it returns something truthy; fails after `ms`.
export async function until(what, probe, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await probe();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The editor's reads of a server's session, for the editor's tests: `at` gives
// the server's address when asked (it is started in a test's before()).
export function editorReads(at) {
  const live = async () => (await json(at(), "/api/live")).body;
  const layout = async () => (await json(at(), "/api/layout")).body;
  const source = async () => (await fetch(new URL("/api/source", at()))).text();
  const gaugeOf = async (key, section = "Window00") =>
    (await layout()).gauges.find((g) => g.section === section && g.key === key);
  const lineOf = (text, n) => text.split("\n")[n - 1];
  return { live, layout, source, gaugeOf, lineOf };
}

// A copy of a panel's folder (the default panel's unless named) in a
// temporary folder, so that a test may edit its file.
export function panelCopy(prefix, from = join(sourceDir, "panels/tarvo")) {
  const folder = mkdtempSync(join(tmpdir(), prefix));
  cpSync(from, folder, { recursive: true });
  return { folder, panelFile: join(folder, "panel.cfg"), remove: () => rmSync(folder, { recursive: true, force: true }) };
}

// The page of a server in a fresh browser, once it shows its first frame.
export async function openPage(url) {
  const browser = await launchBrowser();
  const page = await browser.newPage();
  await page.goto(url);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
  return { browser, page };
}

// A static server of a folder on a free port of 127.0.0.1, as any web host
// would serve the site: files only, no headers of its own beyond the type.
// `requests` lists every path asked for, in order.
export async function startStaticServer(folder) {
  const { createServer } = await import("node:http");
  const { readFile } = await import("node:fs/promises");
  const { normalize, extname } = await import("node:path");
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".json": "application/json",
                  ".css": "text/css" };
  const requests = [];
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    requests.push(path);
    const file = normalize(join(folder, path === "/" ? "index.html" : path));
    if (!file.startsWith(folder)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    requests,
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}
