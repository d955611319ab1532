// The page with a panel as real files have them: the warnings fold to a
// count and keep the panel in view, a virtual cockpit's section is no window,
// two windows with one ident open and close by their section, and the
// overlay's labels stand apart.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir } from "./support.mjs";

let server, browser, page;

before(async () => {
  server = await startServer({ panel: join(sourceDir, "tests/panels/shared_ident.cfg") });
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(server.url);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const live = async () => (await json(server.url, "/api/live")).body;

test("the warnings fold to a count, and the panel stays in view", async () => {
  await until("the count", async () => /1 warning of the panel file/.test(await page.locator("#messages-count").textContent()));
  assert.equal(await page.locator("#messages").getAttribute("open"), null);
  assert.match(await page.locator("#messages-list").textContent(), /module Cessna.gau not found/);
  const screen = await page.locator("#screen").boundingBox();
  assert.ok(screen.y < 200, `the screen starts at ${screen.y}`);
});

test("the windows are the 2D windows, each opened and closed by its section", async () => {
  const labels = await page.locator("#windows label").allTextContents();
  assert.deepEqual(labels.map((l) => l.trim().split(" ")[0]), ["[Window00]", "[Window01]", "[Window02]"]);
  assert.ok(!labels.some((l) => /VCockpit/.test(l)));
  await page.locator("#win-2").check();
  await until("[Window02] open", async () => (await live()).windows.find((w) => w.number === 2).visible);
  const windows = (await live()).windows;
  assert.equal(windows.find((w) => w.number === 1).visible, false, "the other window of ident 10001 stays closed");
  assert.equal(await page.locator("#win-1").isChecked(), false);
  await page.locator("#win-2").uncheck();
  await until("[Window02] closed", async () => !(await live()).windows.find((w) => w.number === 2).visible);
});

test("the overlay's labels never cover one another", async () => {
  await page.locator("#ov-mouse").check();
  await page.locator("#ov-elements").check();
  await until("labels", async () => (await page.locator("#overlay text:not(.crowded)").count()) > 3);
  const boxes = await page.evaluate(() =>
    [...document.querySelectorAll("#overlay text:not(.crowded)")].map((t) => {
      const b = t.getBBox();
      return [b.x, b.y, b.x + b.width, b.y + b.height];
    }));
  for (let i = 0; i < boxes.length; ++i)
    for (let j = 0; j < i; ++j) {
      const [a, b] = [boxes[i], boxes[j]];
      const apart = a[0] >= b[2] || b[0] >= a[2] || a[1] >= b[3] || b[1] >= a[3];
      assert.ok(apart, `labels ${i} and ${j} overlap: ${a} and ${b}`);
    }
  await page.locator("#ov-mouse").uncheck();
  await page.locator("#ov-elements").uncheck();
});

test("the page sets the screen, and the picture follows", async () => {
  await page.locator("#screen-size").fill("1024x768");
  await page.locator("#screen-size").press("Enter");
  await until("the screen 1024 wide", async () => (await page.evaluate(() => document.getElementById("screen").width)) === 1024);
  const desc = (await json(server.url, "/api/panel")).body;
  assert.deepEqual(desc.screen, { width: 1024, height: 768, given: true });
  await page.locator("#screen-size").fill("");
  await page.locator("#screen-size").press("Enter");
  await until("the main panel's size", async () => (await page.evaluate(() => document.getElementById("screen").width)) === 1600);
});
