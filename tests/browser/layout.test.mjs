// A new panel laid out in the page alone: from a panel.cfg that holds only a
// window with its background, the designer adds the fuel sub panel's window
// and sets its keys in the windows form, drags all 25 gauges from the picker
// (the window button with the sub panel's ident for its parameter), lines one
// up by snapping, and saves; the saved file loads with --strict and lint finds
// nothing in it.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { startServer, openPage, panelCopy, json, until, nativeHost, win32Dir } from "./support.mjs";

// The default panel's folder for its bitmaps, its panel.cfg one window with its background.
const copy = panelCopy("tarvo-layout-");
const panelFile = copy.panelFile;
writeFileSync(panelFile, "[Window Titles]\r\nwindow00=Main Panel\r\n\r\n[Window00]\r\nfile=panel_main.bmp\r\nsize_mm=1600,1000\r\n");

let server, browser, page;
before(async () => {
  server = await startServer({ panel: panelFile });
  ({ browser, page } = await openPage(server.url));
});
after(async () => {
  await browser?.close();
  await server?.stop();
  copy.remove();
});

const layout = async () => (await json(server.url, "/api/layout")).body;
const editSerial = () => page.evaluate(() => Number(document.body.dataset.editSerial));
async function onPage(x, y) {
  const r = await page.locator("#screen").boundingBox();
  return { x: r.x + (x + 0.5) * r.width / 1600, y: r.y + (y + 0.5) * r.height / 1000 };
}
// Waits for the edit that `act` makes to be in the layout.
async function edited(act) {
  const serial = await editSerial();
  await act();
  await until("the edit", async () => (await editSerial()) > serial && (await layout()).serial > serial);
}

test("25 gauges laid out in the page alone make a file that lint --strict passes", async () => {
  await page.keyboard.press("e");
  await until("the picker", () => page.locator('.edit-pick[data-name="tarvo1!Engine"]').isVisible());

  // The fuel sub panel: a window of its own, its keys set in the form.
  await edited(() => page.locator("#edit-add-window").click());
  await until("the new window in the form", async () => (await page.locator("#edit-window-choice").inputValue()) === "Window01");
  for (const [key, value] of [["ident", "10001"], ["size_mm", "600,400"]]) {
    await edited(async () => {
      await page.locator("#edit-key-" + key).fill(value);
      await page.locator("#edit-key-" + key).press("Enter");
    });
  }
  await edited(() => page.locator("#edit-key-file").selectOption("panel_sub.bmp"));
  await edited(() => page.locator("#edit-key-title").fill("Fuel Sub Panel").then(() => page.locator("#edit-key-title").press("Enter")));
  const sub = (await layout()).windows.find((w) => w.section === "Window01");
  assert.deepEqual(sub.keys, { size_mm: "600,400", visible: "0", ident: "10001", file: "panel_sub.bmp" });
  assert.equal(sub.title, "Fuel Sub Panel");

  // Every gauge of the picker, five to a row.
  const names = await page.locator(".edit-pick").evaluateAll((items) => items.map((i) => i.dataset.name));
  assert.equal(names.length, 25);
  for (const [i, name] of names.entries()) {
    const item = page.locator(`.edit-pick[data-name="${name}"]`);
    await item.scrollIntoViewIfNeeded();
    const parameter = item.locator(".edit-parameter");
    if (await parameter.count()) await parameter.selectOption("10001");
    const from = await item.boundingBox();
    const to = await onPage(60 + 300 * (i % 5), 60 + 190 * Math.floor(i / 5));
    await edited(async () => {
      await page.mouse.move(from.x + 10, from.y + 10);
      await page.mouse.down();
      await page.mouse.move(to.x, to.y, { steps: 6 });
      await page.mouse.up();
    });
  }
  let gauges = (await layout()).gauges.filter((g) => g.section === "Window00");
  assert.deepEqual(gauges.map((g) => g.name), names);
  assert.equal(gauges.find((g) => g.name === "Tarvo5!SWToggle").parameter, "10001");

  // Snapping: the second row's first gauge, dragged to 2 units right of the
  // first row's, lines up with it, a guide line showing while it is held.
  const [top, below] = [gauges[0], gauges[5]];
  const a = await onPage(below.box[0] + 5, below.box[1] + 5);
  const b = await onPage(below.box[0] + 7, below.box[1] + 65);
  await edited(async () => {
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, b.y, { steps: 6 });
    assert.ok((await page.locator("#edit-layer line.edit-guide").count()) > 0, "a guide line");
    await page.mouse.up();
  });
  gauges = (await layout()).gauges.filter((g) => g.section === "Window00");
  assert.equal(gauges[5].x, top.x);
  assert.ok(gauges[5].y > below.y);

  await page.locator("#edit-save").click();
  await until("saved", async () => !(await json(server.url, "/api/live")).body.edit.dirty);
  const saved = readFileSync(panelFile, "latin1");
  assert.match(saved, /^\[Window Titles\]\r\nwindow00=Main Panel\r\nwindow01=Fuel Sub Panel\r\n/);
  assert.ok(!/[^\r]\n/.test(saved), "every line ends as the file's did: CR LF");
  // --strict: a warning of the load or a finding of lint fails.
  const out = execFileSync(nativeHost, ["lint", "--strict", "--gauges", win32Dir, panelFile], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  assert.equal(out, "");
});
