// The panel editor in headless Chromium, used as a designer would: drag a
// gauge and save (the file differs in that one line; the page, reloaded,
// shows the same picture), resize with a handle, add SWland from the picker
// and flip it with a click, move two gauges at once, undo, and be asked
// before leaving with unsaved edits.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { startServer, openPage, panelCopy, until, editorReads } from "./support.mjs";

const copy = panelCopy("tarvo-editor-");
const panelFile = copy.panelFile;
const original = readFileSync(panelFile, "latin1");

let server, browser, page;

before(async () => {
  server = await startServer({ panel: panelFile });
  ({ browser, page } = await openPage(server.url));
  // Paused, the picture stands still between edits.
  await page.locator("#pause").check();
  await until("paused", async () => (await live()).paused);
});

after(async () => {
  await browser?.close();
  await server?.stop();
  copy.remove();
});

const { live, source, gaugeOf, lineOf } = editorReads(() => server.url);

// Where a pixel of the screen stands on the page.
async function onPage(x, y) {
  const r = await page.locator("#screen").boundingBox();
  return { x: r.x + (x + 0.5) * r.width / 1600, y: r.y + (y + 0.5) * r.height / 1000 };
}
// Drags from one screen pixel by a shift in screen pixels, in steps as a hand does.
async function drag(from, dx, dy, { shift = false } = {}) {
  const a = await onPage(from[0], from[1]);
  const b = await onPage(from[0] + dx, from[1] + dy);
  if (shift) await page.keyboard.down("Shift");
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 8 });
  await page.mouse.up();
  if (shift) await page.keyboard.up("Shift");
}
const centre = (g) => [g.box[0] + g.box[2] / 2, g.box[1] + g.box[3] / 2];
// A fingerprint of the screen's pixels as the page shows them.
function screenHash() {
  return page.evaluate(() => {
    const c = document.getElementById("screen");
    const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let hash = 2166136261;
    for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
    return hash;
  });
}
const shown = () => until("the newest frame on the page", async () =>
  Number(await page.evaluate(() => document.getElementById("screen").dataset.frame)) === (await live()).frame);
const editSerial = () => page.evaluate(() => Number(document.body.dataset.editSerial));
async function editMode() {
  if (!(await page.evaluate(() => document.body.classList.contains("editing")))) await page.keyboard.press("e");
  await until("edit mode", () => page.locator("#edit-layer").isVisible());
  await until("the layout", async () => (await page.locator("#edit-layer rect.edit-gauge").count()) > 20);
  // Moves by exact amounts: no snapping to the other gauges (a test of its own snaps).
  await page.locator("#edit-snap").uncheck();
}

test("a gauge dragged and saved changes its one line; reloaded, the page shows the same picture", async () => {
  await editMode();
  const engine = await gaugeOf("gauge07");
  const serial = await editSerial();
  await drag(centre(engine), 40, -20);
  await until("the edit", async () => (await editSerial()) > serial);
  const text = await source();
  assert.equal(lineOf(text, 27), "gauge07=tarvo1!Engine, 640, 380, 320, 320");
  assert.equal(text.split("\n").filter((l, i) => l !== original.split("\n")[i]).length, 1);
  await shown();
  const picture = await screenHash();
  // The unsaved edit lives in the server's session: a reload of the page keeps it.
  await page.reload();
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
  await shown();
  assert.equal(await screenHash(), picture);
  assert.equal((await live()).edit.dirty, true);
  await editMode();
  await page.locator("#edit-save").click();
  await until("saved", async () => !(await live()).edit.dirty);
  const saved = readFileSync(panelFile, "latin1");
  assert.equal(saved, text);
  assert.equal(readFileSync(panelFile + ".bak", "latin1"), original);
  await shown();
  assert.equal(await screenHash(), picture);
  assert.equal(await page.locator("#edit-state").textContent(), "saved");
});

test("a corner handle resizes a gauge and keeps its proportions", async () => {
  const land = await gaugeOf("gauge17");
  await page.mouse.click(...Object.values(await onPage(...centre(land))));
  await until("the handles", async () => (await page.locator("#edit-layer .edit-handle").count()) === 8);
  assert.match(await page.locator("#edit-selection").textContent(), /\[Window00\] gauge17 Tarvo5!SWland · panel\.cfg:39/);
  const serial = await editSerial();
  await drag([land.box[0] + land.box[2], land.box[1] + land.box[3]], 30, 10);
  await until("the edit", async () => (await editSerial()) > serial);
  const g = await gaugeOf("gauge17");
  assert.deepEqual([g.x, g.y], [600, 800]);
  assert.equal(g.w, 120);
  assert.equal(g.h, Math.round(120 * 88 / 90));
  assert.equal(lineOf(await source(), 39), `gauge17=Tarvo5!SWland, 600, 800, 120, ${g.h}`);
});

test("SWland added from the picker flips with a click", async () => {
  const item = page.locator('.edit-pick[data-name="Tarvo5!SWland"]');
  await until("the picker", () => item.isVisible());
  const from = await item.boundingBox();
  const to = await onPage(1380, 610);  // a free place of the main window
  const serial = await editSerial();
  await page.mouse.move(from.x + 20, from.y + 20);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 10 });
  await page.mouse.up();
  await until("the edit", async () => (await editSerial()) > serial);
  const added = await gaugeOf("gauge25");
  assert.equal(added.name, "Tarvo5!SWland");
  assert.deepEqual([added.x, added.y], [1380, 610]);
  assert.match(await source(), /\ngauge24=[^\n]*\ngauge25=Tarvo5!SWland, 1380, 610, 50, 49\n/);
  // Out of edit mode the new switch flies like the others.
  await page.keyboard.press("e");
  await until("edit mode off", async () => !(await page.locator("#edit-layer").isVisible()));
  const before = (await live()).variables["14"];
  await page.mouse.click(...Object.values(await onPage(added.box[0] + added.box[2] / 2, added.box[1] + added.box[3] / 2)));
  await until("the landing light flipped", async () => (await live()).variables["14"] === 1 - before);
});

test("two gauges selected move together, and undo takes the move back", async () => {
  await editMode();
  const nav = await gaugeOf("gauge19"), beacon = await gaugeOf("gauge20");
  const before = await source();
  await page.mouse.click(...Object.values(await onPage(...centre(nav))));
  await page.keyboard.down("Shift");
  await page.mouse.click(...Object.values(await onPage(...centre(beacon))));
  await page.keyboard.up("Shift");
  await until("two selected", async () => (await page.locator("#edit-layer rect.edit-gauge.selected").count()) === 2);
  const serial = await editSerial();
  await drag(centre(beacon), 0, -30);
  await until("the edit", async () => (await editSerial()) > serial);
  const text = await source();
  assert.equal(lineOf(text, 41), "gauge19=Tarvo5!SWnav, 800, 770, 90, 88");
  assert.equal(lineOf(text, 42), "gauge20=Tarvo5!SWbeacon, 900, 770, 90, 88");
  // Ctrl+Z: both back in one step.
  await page.keyboard.press("Control+z");
  await until("undone", async () => (await source()) === before);
  await page.keyboard.press("Control+Shift+z");
  await until("redone", async () => (await source()) === text);
  // Arrow keys nudge the selection by a unit, ten with Shift.
  await page.keyboard.press("Shift+ArrowRight");
  await until("nudged", async () => lineOf(await source(), 41) === "gauge19=Tarvo5!SWnav, 810, 770, 90, 88");
});

test("leaving the page with unsaved edits asks first", async () => {
  assert.equal((await live()).edit.dirty, true);
  let asked = null;
  page.once("dialog", async (dialog) => { asked = dialog.type(); await dialog.dismiss(); });
  await page.close({ runBeforeUnload: true });
  await until("the question", () => asked);
  assert.equal(asked, "beforeunload");
});
