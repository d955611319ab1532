// A tablet's pages: several windows side by side (/?windows=), each its own
// single-window page that a touch works in, an unknown window named in its
// place; and, on loopback, the side panel says other devices cannot reach it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir } from "./support.mjs";

let server, browser;
before(async () => {
  server = await startServer({ panel: join(sourceDir, "panels/tarvo/panel.cfg") });
  browser = await launchBrowser({ hasTouch: true });
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test("/?windows=01,00,77 shows both windows side by side and names the one the panel lacks", async () => {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1200, height: 500 });
  await page.goto(server.url + "?windows=01,00,77");
  const frames = page.locator("iframe");
  await until("two windows", async () => (await frames.count()) === 2);
  assert.deepEqual(await frames.evaluateAll((f) => f.map((e) => e.dataset.window)), ["01", "00"]);
  const boxes = await frames.evaluateAll((f) => f.map((e) => e.getBoundingClientRect().toJSON()));
  assert.ok(boxes[0].right <= boxes[1].left + 1, "side by side, in the order asked");
  for (const b of boxes) assert.ok(b.width > 300 && b.height > 400, JSON.stringify(b));
  for (const n of ["01", "00"])
    await until(`window ${n}'s picture`, () =>
      page.frameLocator(`iframe[data-window="${n}"]`).locator("#screen").evaluate((c) => c.dataset.frame));
  assert.match(await page.locator(".several-missing").textContent(), /no \[Window77\]: its windows are 00,01/);
  // A tap in window 00 reaches the panel.
  const desc = (await json(server.url, "/api/panel")).body;
  const sw = desc.gauges.find((g) => g.name === "Tarvo5!SWland" && g.window === 0);
  const win = desc.windows.find((w) => w.number === 0);
  const was = (await json(server.url, "/api/live")).body.variables["14"];
  const screen = page.frameLocator('iframe[data-window="00"]').locator("#screen");
  const position = await screen.evaluate((c, [box, origin]) => {
    const r = c.getBoundingClientRect();
    return { x: (box[0] - origin[0] + box[2] / 2) * r.width / c.width, y: (box[1] - origin[1] + box[3] / 2) * r.height / c.height };
  }, [sw.box, win.box]);
  await screen.tap({ position });
  await until("the landing light switched", async () => (await json(server.url, "/api/live")).body.variables["14"] !== was);
  await page.close();
});

test("bound to loopback, the side panel says other devices cannot reach the server, and how to bind", async () => {
  const page = await browser.newPage();
  await page.goto(server.url);
  await until("the note", async () => (await page.locator("#devices-note").textContent()).includes("--bind"));
  assert.equal(await page.locator(".device").count(), 0);
  assert.deepEqual((await json(server.url, "/api/devices")).body.reachable, false);
  await page.close();
});
