// The preview's API over HTTP, without a browser: the answers to bad
// requests, the state as `state --json` prints it, where it listens, and
// Ctrl-C.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { startServer, json, sourceDir, nativeHost, win32Dir } from "./support.mjs";
import { badRequests, send } from "./bad-requests.mjs";

const panel = join(sourceDir, "panels/tarvo/panel.cfg");
let server;

before(async () => { server = await startServer({ panel }); });
after(async () => { await server.stop(); });

// The sockets in LISTEN state on a port, as "address:port" of /proc/net/tcp(6).
function listeners(port) {
  const hex = port.toString(16).toUpperCase().padStart(4, "0");
  const found = [];
  for (const file of ["/proc/net/tcp", "/proc/net/tcp6"]) {
    let text = "";
    try { text = readFileSync(file, "utf8"); } catch { continue; }
    for (const line of text.split("\n").slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length > 3 && f[3] === "0A" && f[1].endsWith(":" + hex)) found.push(f[1]);
    }
  }
  return found;
}

test("bad requests get a JSON error with their status, and the server goes on", async () => {
  for (const row of badRequests) {
    const [id, , , , status, message] = row;
    const answer = await send(server.url, row);
    assert.equal(answer.status, status, `${id}: status (${answer.text})`);
    assert.ok(answer.body && typeof answer.body.error === "string", `${id}: a JSON error (${answer.text})`);
    assert.ok(answer.body.error.includes(message), `${id}: "${answer.body.error}" should say "${message}"`);
  }
  const state = await json(server.url, "/api/state");
  assert.equal(state.status, 200);
  assert.equal(state.body.gauges.length, 28);
});

test("the state is what `state --json` prints after as many updates", async () => {
  assert.equal((await json(server.url, "/api/pause", { on: true })).status, 200);
  const live = await json(server.url, "/api/live");
  const res = await fetch(new URL("/api/state", server.url));
  const served = await res.text();
  const printed = execFileSync(nativeHost, ["state", panel, "--json", "--gauges", win32Dir, "--updates", String(live.body.updates)],
                               { encoding: "utf8" });
  assert.equal(served, printed);
  await json(server.url, "/api/pause", { on: false });
});

test("the server listens on 127.0.0.1 only", async () => {
  const port = Number(new URL(server.url).port);
  assert.deepEqual(listeners(port), ["0100007F:" + port.toString(16).toUpperCase().padStart(4, "0")]);
});

test("--bind listens elsewhere, with a warning", async () => {
  const other = await startServer({ panel, args: ["--bind", "127.0.0.2"] });
  try {
    const port = Number(new URL(other.url).port);
    assert.equal(new URL(other.url).hostname, "127.0.0.2");
    assert.deepEqual(listeners(port), ["0200007F:" + port.toString(16).toUpperCase().padStart(4, "0")]);
    assert.match(other.output().stderr, /warning: listening on 127\.0\.0\.2/);
    assert.equal((await json(other.url, "/api/state")).status, 200);
  } finally {
    await other.stop();
  }
});

test("Ctrl-C stops the server cleanly", async () => {
  const other = await startServer({ panel });
  // A request waiting for a change is under way when the stop comes.
  const waiting = fetch(new URL("/api/live?since=999999999", other.url)).then((r) => r.status, () => "dropped");
  const how = await other.stop();
  assert.deepEqual(how, { code: 0, signal: null });
  assert.match(other.output().stdout, /stopping\n.*stopped\n$/s);
  assert.ok([200, 503, "dropped"].includes(await waiting));
});

test("the screen can be set, the windows follow it, and it is kept", async () => {
  const before = (await json(server.url, "/api/panel")).body;
  assert.deepEqual(before.screen, { width: 1600, height: 1000, given: false });
  assert.ok(before.windows.find((w) => w.ident === 10000).main);
  const set = await json(server.url, "/api/screen", { width: 1920, height: 1080 });
  assert.equal(set.status, 200);
  const wide = (await json(server.url, "/api/panel")).body;
  assert.deepEqual(wide.screen, { width: 1920, height: 1080, given: true });
  // The main panel as wide as the screen, at the bottom (position 7); the sub panel scaled
  // as it is, at the top right (position 2).
  assert.deepEqual(wide.windows.find((w) => w.ident === 10000).box, [0, -120, 1920, 1200]);
  assert.deepEqual(wide.windows.find((w) => w.ident === 10001).box, [1200, 0, 720, 480]);
  const png = Buffer.from(await (await fetch(new URL("/api/screen.png", server.url))).arrayBuffer());
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1920, 1080]);
  assert.equal((await json(server.url, "/api/screen", { width: 0, height: 0 })).status, 200);
  assert.deepEqual((await json(server.url, "/api/panel")).body.screen, { width: 1600, height: 1000, given: false });
});

test("a window opens by its section, and a value past a variable's range is set with a warning", async () => {
  const opened = await json(server.url, "/api/window", { window: 1, open: true });
  assert.equal(opened.status, 200);
  assert.ok((await json(server.url, "/api/live")).body.windows.find((w) => w.number === 1).visible);
  await json(server.url, "/api/window", { window: 1, open: false });
  const set = await json(server.url, "/api/set", { token: "throttle_lever", value: 99999 });
  assert.equal(set.status, 200);
  assert.equal(set.body.warning, "128 throttle_lever (0-16383): 99999 is outside its range, 0 to 16383 (set all the same)");
  assert.equal((await json(server.url, "/api/set", { token: "throttle_lever", value: 8192 })).body.warning, null);
});
