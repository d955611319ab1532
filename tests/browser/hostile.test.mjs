// The preview server as a network service: it answers only its own origin,
// holds every request to its limits, and no client (foreign, slow, stalled,
// gone, or many) keeps another waiting. After each case another client is
// answered within a second.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startServer, json, sourceDir } from "./support.mjs";
import { raw, request, openSocket, answersWithinASecond } from "./raw-http.mjs";

const panel = join(sourceDir, "panels/tarvo/panel.cfg");
let server;

before(async () => { server = await startServer({ panel }); });
after(async () => { await server.stop(); });

const json_ = ["Content-Type: application/json"];
const port = () => new URL(server.url).port;

// One request each, the status it gets.
const cases = [
  // id                        request                                                                             status
  ["own address",              (u) => request(u),                                                                  200],
  ["localhost",                (u) => request(u, { host: `localhost:${port()}` }),                                 200],
  ["[::1]",                    (u) => request(u, { host: `[::1]:${port()}` }),                                     200],
  ["foreign Host",             (u) => request(u, { host: `rebound.example:${port()}` }),                           403],
  ["foreign Host, the page",   (u) => request(u, { path: "/", host: `rebound.example:${port()}` }),                403],
  ["foreign Host, a POST",     (u) => request(u, { method: "POST", path: "/api/set", host: `rebound.example:${port()}`,
                                                   headers: json_, body: '{"token":14,"value":1}' }),             403],
  ["Host without its port",    (u) => request(u, { host: "127.0.0.1" }),                                           403],
  ["Host of another port",     (u) => request(u, { host: `127.0.0.1:${Number(port()) + 1}` }),                     403],
  ["no Host",                  (u) => `GET /api/state HTTP/1.1\r\n\r\n`,                                           400],
  ["own Origin",               (u) => request(u, { method: "POST", path: "/api/night",
                                                   headers: [...json_, `Origin: http://127.0.0.1:${port()}`], body: '{"on":false}' }), 200],
  ["foreign Origin",           (u) => request(u, { method: "POST", path: "/api/set",
                                                   headers: [...json_, "Origin: http://other.example"], body: '{"token":14,"value":1}' }), 403],
  ["null Origin",              (u) => request(u, { method: "POST", path: "/api/set",
                                                   headers: [...json_, "Origin: null"], body: '{"token":14,"value":1}' }), 403],
  ["chunked body",             (u) => request(u, { method: "POST", path: "/api/set", headers: [...json_, "Transfer-Encoding: chunked"],
                                                   body: "1c\r\n{\"token\":14,\"value\":1}\r\n0\r\n\r\n", length: false }), 411],
  ["body without a length",    (u) => request(u, { method: "POST", path: "/api/set", headers: json_, body: '{"token":14}', length: false }), 411],
  ["a 1 GB body announced",    (u) => request(u, { method: "POST", path: "/api/set", headers: [...json_, "Content-Length: 1000000000"] }) + "x".repeat(65536), 413],
  ["headers of 256 KB",        (u) => request(u, { headers: Array.from({ length: 4096 }, (_, i) => `X-Filler-${i}: ${"f".repeat(56)}`) }), 431],
  ["500 header lines",         (u) => request(u, { headers: Array.from({ length: 500 }, (_, i) => `X-${i}: 1`) }),  431],
  ["a number beyond a double", (u) => request(u, { method: "POST", path: "/api/set", headers: json_, body: '{"token":5,"value":1e400}' }), 400],
  ["HTTP/2.0",                 (u) => `GET /api/state HTTP/2.0\r\nHost: ${new URL(u).host}\r\n\r\n`,                 505],
  ["a URL for a target",       (u) => `GET http://other.example/api/state HTTP/1.1\r\nHost: ${new URL(u).host}\r\n\r\n`, 400],
];

test("each request gets its status, a JSON error when refused, and the server goes on", async () => {
  for (const [id, make, status] of cases) {
    const answer = await raw(server.url, make(server.url));
    assert.equal(answer.statuses[0], status, `${id}: ${answer.text.slice(0, 300)}`);
    if (status !== 200) assert.match(answer.text, /\r\n\r\n\{"error":/, `${id}: a JSON error`);
    assert.ok(await answersWithinASecond(server.url), `${id}: another client is answered`);
  }
  // The refused POSTs changed nothing.
  assert.equal((await json(server.url, "/api/live")).body.variables["14"], 0);
});

test("pipelined requests are answered in turn, and a half-closed client still gets its answer", async () => {
  const u = server.url;
  const two = await raw(u, request(u, { path: "/api/live", keepAlive: true }) + request(u, { path: "/api/panel" }));
  assert.deepEqual(two.statuses, [200, 200]);
  assert.ok(two.text.indexOf('"revision"') < two.text.indexOf('"screen"'), "in the order sent");
  const half = await raw(u, request(u, { method: "POST", path: "/api/pause", headers: json_, body: '{"on":false}', keepAlive: true }),
                         { halfClose: true });
  assert.deepEqual(half.statuses, [200]);
  assert.ok(half.closed);
});

test("slow and stalled connections are closed, and nobody waits for them", async () => {
  const slow = [];
  for (let i = 0; i < 20; ++i) {
    const s = await openSocket(server.url);
    s.on("error", () => {});
    s.write("GET /api/state HTTP/1.1\r\n");
    slow.push(s);
  }
  // A byte every two seconds: each stays under any per-read timeout.
  const closed = slow.map((s) => new Promise((resolve) => s.on("close", resolve)));
  const drip = setInterval(() => { for (const s of slow) if (!s.destroyed) s.write("X"); }, 2000);
  const idle = await openSocket(server.url);  // one that sends nothing at all
  const idleClosed = new Promise((resolve) => idle.on("close", resolve));
  try {
    assert.ok(await answersWithinASecond(server.url));
    // Each is closed by the deadline for a whole request (generously: 20 s).
    const timeout = new Promise((_, reject) => setTimeout(() => reject(new Error("slow connections left open")), 20000));
    await Promise.race([Promise.all([...closed, idleClosed]), timeout]);
  } finally {
    clearInterval(drip);
    for (const s of [...slow, idle]) s.destroy();
  }
  assert.ok(await answersWithinASecond(server.url));
});

test("with every connection taken by clients that read none of their answers, new clients are served", async () => {
  const u = server.url;
  const pictures = request(u, { path: "/api/screen.png", keepAlive: true }).repeat(20);
  const hogs = [];
  for (let i = 0; i < 128; ++i) {
    const s = await openSocket(u);
    s.on("error", () => {});
    s.pause();  // nothing of the answers is read
    s.write(pictures);
    hogs.push(s);
  }
  try {
    // Each on a connection of its own: a kept-alive one from before may be the one that gives way.
    let answered = 0;
    for (let i = 0; i < 100; ++i) answered += (await raw(u, request(u))).statuses[0] === 200;
    assert.equal(answered, 100, "each new client is answered");
  } finally {
    for (const s of hogs) s.destroy();
  }
});

test("waiting requests are capped, and one whose client left or closed its side is answered at once", async () => {
  const u = server.url;
  const wait = request(u, { path: "/api/live?since=999999999", keepAlive: true });
  // 64 abandoned: sent, then the client goes.
  for (let i = 0; i < 64; ++i) {
    const s = await openSocket(u);
    s.on("error", () => {});
    s.end(wait);
    s.destroy();
  }
  assert.ok(await answersWithinASecond(u), "after 64 abandoned waits");
  // 64 that stay: beyond the cap a wait is answered at once.
  const held = [];
  for (let i = 0; i < 64; ++i) {
    const s = await openSocket(u);
    s.on("error", () => {});
    s.write(wait);
    held.push(s);
  }
  try {
    assert.ok(await answersWithinASecond(u), "with 64 waiting");
    const beyond = await raw(u, wait, { ms: 1000 });
    assert.deepEqual(beyond.statuses, [200], "a wait beyond the cap is answered within a second");
    const halfClosed = await raw(u, wait, { halfClose: true, ms: 1000 });
    assert.deepEqual(halfClosed.statuses, [200], "a wait whose client closed its side is answered within a second");
  } finally {
    for (const s of held) s.destroy();
  }
});

test("real-time updates keep their rate while clients ask for many updates at once", async () => {
  const u = server.url;
  const before = (await json(u, "/api/live")).body.updates;
  const started = Date.now();
  let stepped = 0;
  const seconds = 3;
  await Promise.all(Array.from({ length: 8 }, async () => {
    while (Date.now() - started < seconds * 1000) {
      const r = await json(u, "/api/step", { updates: 10000 });
      assert.equal(r.status, 200);
      stepped += 10000;
    }
  }));
  const elapsed = (Date.now() - started) / 1000;
  const realTime = (await json(u, "/api/live")).body.updates - before - stepped;
  // Not a measure of speed (the load benchmark is): the ticks go on between the
  // rounds of steps. 18 come a second on an idle machine; starved, a tick came
  // once in ten seconds, so one a second is a floor that a busy machine keeps.
  assert.ok(realTime >= elapsed, `${realTime} real-time updates in ${elapsed} s`);
});

test("a second server on a busy port says so and exits 1", async () => {
  const other = await startServer({ panel, args: ["--port", port()] }).catch((e) => e);
  assert.ok(other instanceof Error, "the second server must not start");
  assert.match(other.message, /"code":1/);
  assert.match(other.message, new RegExp(`port ${port()} is in use`));
  assert.ok(await answersWithinASecond(server.url));
});

test("Ctrl-C stops the server within a second or two, whatever its clients do", async () => {
  const other = await startServer({ panel });
  const sockets = [];
  for (let i = 0; i < 10; ++i) {
    const slow = await openSocket(other.url);
    slow.on("error", () => {});
    slow.write("GET /api/st");
    const waiting = await openSocket(other.url);
    waiting.on("error", () => {});
    waiting.write(request(other.url, { path: "/api/live?since=999999999", keepAlive: true }));
    sockets.push(slow, waiting);
  }
  try {
    const asked = Date.now();
    const how = await other.stop();
    assert.deepEqual(how, { code: 0, signal: null });
    assert.ok(Date.now() - asked < 2000, `stopped after ${Date.now() - asked} ms`);
  } finally {
    for (const s of sockets) s.destroy();
  }
});
