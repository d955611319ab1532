// The live preview in headless Chromium, flown with the mouse as a person
// would: the switch flips, the throttle follows the drag, SWToggle opens the
// fuel sub panel, failure 20 blanks the clock, the click areas show, and an
// edit of the panel file reaches the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir } from "./support.mjs";

// A copy of the default panel, so that the file can be edited.
const folder = mkdtempSync(join(tmpdir(), "tarvo-preview-"));
cpSync(join(sourceDir, "panels/tarvo"), folder, { recursive: true });
const panelFile = join(folder, "panel.cfg");
const original = readFileSync(panelFile, "utf8");

let server, browser, page, desc;

before(async () => {
  server = await startServer({ panel: panelFile });
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(server.url);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
  desc = (await json(server.url, "/api/panel")).body;
});

after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(folder, { recursive: true, force: true });
});

const gauge = (name) => desc.gauges.find((g) => g.name === name);
const live = async () => (await json(server.url, "/api/live")).body;
const state = async () => (await json(server.url, "/api/state")).body;
const elementOf = (s, name, ref) => s.gauges.find((g) => g.gauge === name).elements.find((e) => e.ref === ref);

// Where a pixel of the screen (or of a gauge) stands on the page.
async function onPage(x, y) {
  const r = await page.locator("#screen").boundingBox();
  return { x: r.x + (x + 0.5) * r.width / desc.screen.width, y: r.y + (y + 0.5) * r.height / desc.screen.height };
}
function gaugePixel(name, gx, gy) {
  const g = gauge(name);
  return [g.box[0] + Math.floor(gx * g.box[2] / g.native[0]), g.box[1] + Math.floor(gy * g.box[3] / g.native[1])];
}
async function clickAt(x, y) {
  const p = await onPage(x, y);
  await page.mouse.click(p.x, p.y);
}

// A fingerprint of the pixels the page shows in a box of the screen.
function pixels([x, y, w, h]) {
  return page.evaluate(([x, y, w, h]) => {
    const data = document.getElementById("screen").getContext("2d").getImageData(x, y, w, h).data;
    let hash = 2166136261;
    for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
    return hash;
  }, [x, y, w, h]);
}
// Until the page shows the server's newest frame.
const shown = () => until("the newest frame on the page", async () =>
  Number(await page.evaluate(() => document.getElementById("screen").dataset.frame)) === (await live()).frame);
const pixelsChange = (box, before) => until(`the pixels of ${box} to change`, async () => (await pixels(box)) !== before);

test("a click on SWland puts its lever up, in the state and on the screen", async () => {
  const box = gauge("Tarvo5!SWland").box;
  const before = await pixels(box);
  assert.equal((await live()).variables["14"], 0);
  await clickAt(box[0] + box[2] / 2, box[1] + box[3] / 2);
  await until("landing light on", async () => (await live()).variables["14"] === 1);
  await until("the switch icon up", async () => elementOf(await state(), "Tarvo5!SWland", "icon#1").state === 1);
  await pixelsChange(box, before);
});

test("hovering SWland shows its tooltip and a hand", async () => {
  const box = gauge("Tarvo5!SWland").box;
  const p = await onPage(box[0] + box[2] / 2, box[1] + box[3] / 2 + 5);
  await page.mouse.move(p.x, p.y);
  await until("the tooltip", async () => (await page.locator("#tooltip").isVisible()) &&
                                         (await page.locator("#tooltip").textContent()).includes("43838"));
  assert.match(await page.locator("#tooltip").textContent(), /landing light switch/i);
  assert.equal(await page.locator("#stage").evaluate((e) => e.style.cursor), "pointer");
});

test("dragging the throttle moves variable 128 and the knob", async () => {
  const name = "Tarvo5!Acelerador";
  const box = gauge(name).box;
  const knobBefore = elementOf(await state(), name, "slider#1").offset;
  const before = await pixels(box);
  const from = await onPage(...gaugePixel(name, 30, 60));
  const to = await onPage(...gaugePixel(name, 30, 5));  // past the top of the lever box: still the lever's
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
  await until("throttle full", async () => (await live()).variables["128"] === 16383);
  await until("the knob moved", async () =>
    JSON.stringify(elementOf(await state(), name, "slider#1").offset) !== JSON.stringify(knobBefore));
  await pixelsChange(box, before);
});

test("SWToggle opens and closes the fuel sub panel", async () => {
  const sub = desc.windows.find((w) => w.ident === 10001);
  const before = await pixels(sub.box);
  const toggle = gauge("Tarvo5!SWToggle").box;
  await clickAt(toggle[0] + toggle[2] / 2, toggle[1] + toggle[3] / 2);
  await until("the sub panel open", async () => (await live()).windows.find((w) => w.ident === 10001).visible);
  await pixelsChange(sub.box, before);
  await until("its box ticked", () => page.locator("#win-1").isChecked());
  // The sub panel's own SWToggle closes it again.
  const close = desc.gauges.filter((g) => g.name === "Tarvo5!SWToggle" && g.window === sub.number)[0].box;
  const open = await pixels(sub.box);
  await clickAt(close[0] + close[2] / 2, close[1] + close[3] / 2);
  await until("the sub panel closed", async () => !(await live()).windows.find((w) => w.ident === 10001).visible);
  await pixelsChange(sub.box, open);
});

test("failure 20 from the side panel makes the clock's texts vanish", async () => {
  // Paused, the screen changes only with the step after the failure.
  await page.locator("#pause").check();
  await until("paused", async () => (await live()).paused);
  await shown();
  const clock = gauge("Tarvo5!Clock").box;
  const before = await pixels(clock);
  await page.locator("summary", { hasText: "Failures" }).click();
  await page.locator("#fail-20").check();
  await page.locator("#step").click();
  await until("the clock's strings hidden", async () => {
    const s = await state();
    return !elementOf(s, "Tarvo5!Clock", "string#1").drawn && !elementOf(s, "Tarvo5!Clock", "string#2").drawn;
  });
  await pixelsChange(clock, before);
  await page.locator("#fail-20").uncheck();
  await page.locator("#pause").uncheck();
  await until("the clock's strings back", async () => elementOf(await state(), "Tarvo5!Clock", "string#1").drawn);
});

test("the click-area overlay shows every mouse child with its cursor, tooltip and event", async () => {
  await page.locator("#ov-mouse").check();
  for (const g of desc.gauges.filter((g) => g.window === 0)) {
    const rects = page.locator(`#overlay g[data-gauge="${g.name}"] rect.mouse-child`);
    await until(`${g.name}'s click areas`, async () => (await rects.count()) >= g.children.length);
  }
  const swland = page.locator('#overlay g[data-gauge="Tarvo5!SWland"] rect.mouse-child title');
  assert.match(await swland.first().textContent(), /cursor hand, tooltip 43838, event 65751 landing lights toggle/);
  const clock = page.locator('#overlay g[data-gauge="Tarvo5!Clock"] rect.mouse-child.clipped');
  assert.equal(await clock.count(), 1);  // the seconds zone, cut to its region
  await page.locator("#ov-mouse").uncheck();
  assert.equal(await page.locator("#overlay rect").count(), 0);
});

test("an edit of the panel file reaches the page; one that does not load shows why", async () => {
  await json(server.url, "/api/set", { token: "taxi_light", value: 1 });
  const generation = (await live()).generation;
  // SWland moves to the free place right of the panel light switch.
  writeFileSync(panelFile, original.replace("gauge17=Tarvo5!SWland, 600, 800, 90, 88", "gauge17=Tarvo5!SWland, 1340, 800, 90, 88"));
  await until("the page on the new panel", async () =>
    Number(await page.evaluate(() => document.body.dataset.generation)) > generation);
  desc = (await json(server.url, "/api/panel")).body;
  assert.deepEqual(gauge("Tarvo5!SWland").box, [1340, 800, 90, 88]);
  const now = await live();
  assert.equal(now.variables["14"], 1, "the sim state is kept");
  assert.equal(now.variables["369"], 1);
  await page.locator("#ov-mouse").check();
  await until("the overlay at the new place", async () =>
    Number(await page.locator('#overlay g[data-gauge="Tarvo5!SWland"] rect.mouse-child').first().getAttribute("x")) > 1340);
  await page.locator("#ov-mouse").uncheck();

  // A file with nothing to show: its message, and the last good panel.
  writeFileSync(panelFile, "[Window Titles]\nwindow00=Nothing\n");
  await until("the message", async () => (await page.locator("#messages").textContent()).includes("panel.cfg"));
  assert.ok(await page.locator("#messages").isVisible());
  assert.match(await page.locator("#messages").textContent(), /the panel stays as it was/);
  assert.equal((await json(server.url, "/api/state")).status, 200);
  desc = (await json(server.url, "/api/panel")).body;
  assert.deepEqual(gauge("Tarvo5!SWland").box, [1340, 800, 90, 88]);
  // A gauge that is not there loads as the simulator loads it: skipped, its
  // warning on the page.
  writeFileSync(panelFile, original.replace("gauge17=Tarvo5!SWland", "gauge17=Tarvo5!NoSuchGauge"));
  await until("the warning", async () => (await page.locator("#messages").textContent()).includes("NoSuchGauge"));
  assert.match(await page.locator("#messages").textContent(), /warning:/);
  // Fixed: the messages go.
  writeFileSync(panelFile, original);
  await until("the messages gone", async () => !(await page.locator("#messages").isVisible()));
  desc = (await json(server.url, "/api/panel")).body;
  assert.deepEqual(gauge("Tarvo5!SWland").box, [600, 800, 90, 88]);
});
