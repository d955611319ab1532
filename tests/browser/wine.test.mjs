// gaugehost.exe serve under Wine, against the real .gau files: it listens on
// 127.0.0.1, serves the page, the state and the screen, takes a click,
// refuses a bad request, and stops cleanly on Ctrl-C.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir } from "./support.mjs";
import { badRequests, send } from "./bad-requests.mjs";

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
  } finally {
    const how = await server.stop();
    assert.deepEqual(how, { code: 0, signal: null });
    assert.match(server.output().stdout, /stopped/);
  }
});
