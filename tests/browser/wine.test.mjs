// gaugehost.exe serve under Wine, against the real .gau files: it listens on
// 127.0.0.1, serves the page, the state and the screen, takes a click,
// refuses a bad request and a foreign Host, answers pipelined and half-closed
// clients, keeps no one waiting on slow ones, holds its port alone, and stops
// cleanly on Ctrl-C.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir } from "./support.mjs";
import { badRequests, send } from "./bad-requests.mjs";
import { raw, request, openSocket, answersWithinASecond } from "./raw-http.mjs";

test("gaugehost.exe serve under Wine", async () => {
  const server = await startServer({ panel: join(sourceDir, "panels/tarvo/panel.cfg"), wine: true });
  try {
    assert.equal(new URL(server.url).hostname, "127.0.0.1");
    const browser = await launchBrowser();
    try {
      const page = await browser.newPage();
      await page.goto(server.url);
      await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame), 60000);
      const desc = (await json(server.url, "/api/panel")).body;
      const box = desc.gauges.find((g) => g.name === "Tarvo5!SWland").box;
      const r = await page.locator("#screen").boundingBox();
      const scale = r.width / desc.screen.width;
      await page.mouse.click(r.x + (box[0] + box[2] / 2) * scale, r.y + (box[1] + box[3] / 2) * scale);
      await until("landing light on", async () => (await json(server.url, "/api/live")).body.variables["14"] === 1, 60000);
    } finally {
      await browser.close();
    }
    const png = await fetch(new URL("/api/screen.png", server.url));
    assert.equal(png.status, 200);
    assert.deepEqual([...new Uint8Array(await png.arrayBuffer()).slice(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10]);
    for (const row of badRequests.filter(([id]) => ["not json", "unknown field", "unknown path"].includes(id))) {
      const answer = await send(server.url, row);
      assert.equal(answer.status, row[4], row[0]);
      assert.ok(answer.body.error.includes(row[5]), row[0]);
    }
    // As a network service: only its own Host, requests in turn, bounded
    // bodies, slow clients that keep nobody waiting, an exclusive port.
    const u = server.url;
    assert.deepEqual((await raw(u, request(u, { host: `rebound.example:${new URL(u).port}` }))).statuses, [403]);
    assert.deepEqual((await raw(u, request(u, { keepAlive: true }) + request(u, { path: "/api/live" }))).statuses, [200, 200]);
    assert.deepEqual((await raw(u, request(u, { method: "POST", path: "/api/set", headers: ["Content-Type: application/json",
      "Transfer-Encoding: chunked"], body: "0\r\n\r\n", length: false }))).statuses, [411]);
    assert.deepEqual((await raw(u, request(u, { path: "/api/live?since=999999999", keepAlive: true }), { halfClose: true, ms: 2000 })).statuses,
                     [200]);
    const slow = [];
    for (let i = 0; i < 20; ++i) {
      const s = await openSocket(u);
      s.on("error", () => {});
      s.write("GET /api/state HTTP/1.1\r\n");
      slow.push(s);
    }
    try {
      assert.ok(await answersWithinASecond(u), "answered beside 20 slow connections");
    } finally {
      for (const s of slow) s.destroy();
    }
    const second = await startServer({ panel: join(sourceDir, "panels/tarvo/panel.cfg"), wine: true,
                                       args: ["--port", new URL(u).port] }).catch((e) => e);
    assert.ok(second instanceof Error, "a second server on the same port must not start");
    assert.match(second.message, /"code":1.*port \d+ is in use/s);
  } finally {
    const how = await server.stop();
    assert.deepEqual(how, { code: 0, signal: null });
    assert.match(server.output().stdout, /stopped/);
  }
});
