// The panel editor as designers tried it on a real aircraft: a drag on the
// screen carries the screen's own pixels (no request for a picture that is
// not there), Ctrl+S and Ctrl+Z typed in a number field take the number
// first, the file's text beside the picture follows the selection and a line
// typed there is taken or refused by the reader, the layout aids line gauges
// up, a gauge copied into another window keeps what its line says, and a
// gauge this machine does not have is laid out as a placeholder by name; a
// delete another page overtook is refused and the selection stays on the
// gauge; a window past a gap in the titles is shown apart with its fix.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startServer, openPage, panelCopy, json, until, editorReads } from "./support.mjs";

const copy = panelCopy("tarvo-editor-trial-");
const panelFile = copy.panelFile;
// An XML gauge beside the panel, of a kind this host does not run.
mkdirSync(join(copy.folder, "Radios"));
writeFileSync(join(copy.folder, "Radios", "KX155.xml"), "<Gauge Name=\"KX155\" Version=\"1.0\"></Gauge>\n");

let server, browser, page;
const failed = [];

before(async () => {
  server = await startServer({ panel: panelFile });
  ({ browser, page } = await openPage(server.url));
  page.on("response", (r) => { if (r.status() >= 400) failed.push(`${r.status()} ${r.url()}`); });
  await page.locator("#pause").check();
  await until("paused", async () => (await live()).paused);
  await page.keyboard.press("e");
  await until("the layout", async () => (await page.locator("#edit-layer rect.edit-gauge").count()) > 20);
  await page.locator("#edit-snap").uncheck();
});

after(async () => {
  await browser?.close();
  await server?.stop();
  copy.remove();
});

const { live, layout, source, gaugeOf, lineOf } = editorReads(() => server.url);
const editSerial = () => page.evaluate(() => Number(document.body.dataset.editSerial));
const centre = (g) => [g.box[0] + g.box[2] / 2, g.box[1] + g.box[3] / 2];
async function onPage(x, y) {
  const r = await page.locator("#screen").boundingBox();
  return { x: r.x + (x + 0.5) * r.width / 1600, y: r.y + (y + 0.5) * r.height / 1000 };
}
async function select(...keys) {
  for (const [i, key] of keys.entries()) {
    if (i) await page.keyboard.down("Shift");
    await page.mouse.click(...Object.values(await onPage(...centre(await gaugeOf(key)))));
    if (i) await page.keyboard.up("Shift");
  }
  await until("the selection", async () => (await page.locator("#edit-layer rect.edit-gauge.selected").count()) === keys.length);
}
async function edited(serial) {
  await until("the edit", async () => (await editSerial()) > serial);
}

test("a drag on the screen shows the screen's own pixels and asks the server for no picture", async () => {
  const engine = await gaugeOf("gauge07");
  const a = await onPage(...centre(engine));
  const serial = await editSerial();
  failed.length = 0;
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + 20, a.y + 10, { steps: 6 });
  const href = await page.locator("#edit-layer .edit-held image").first().getAttribute("href");
  assert.match(href, /^data:image\/png;base64,/);
  await page.mouse.up();
  await edited(serial);
  assert.deepEqual(failed, []);
});

test("Ctrl+wheel zooms about the pointer: the unit under it and the gauge under it stay", async () => {
  const land = await gaugeOf("gauge17");
  const at = await onPage(land.box[0] + 10, land.box[1] + 10);
  await page.mouse.move(at.x, at.y);
  const before = await page.locator("#edit-pointer").textContent();
  await page.keyboard.down("Control");
  await page.mouse.wheel(0, -100);
  await page.keyboard.up("Control");
  await until("zoomed", async () => (await page.locator("#edit-zoom-level").textContent()) !== "fit");
  await page.mouse.move(at.x + 1, at.y);
  await page.mouse.move(at.x, at.y);
  assert.equal((await page.locator("#edit-pointer").textContent()).split(" · ")[0], before.split(" · ")[0]);
  await page.locator("#edit-rulers").check();
  assert.ok((await page.locator("#edit-layer .edit-ruler text").count()) > 4);
  await page.locator("#edit-fit").click();
  await page.locator("#edit-rulers").uncheck();
  assert.equal(await page.locator("#edit-zoom-level").textContent(), "fit");
});

test("Ctrl+S and Ctrl+Z typed in a number field take the number first", async () => {
  await select("gauge17");
  let serial = await editSerial();
  await page.locator("#edit-x").fill("610");
  await page.keyboard.press("Control+s");
  await until("saved", async () => !(await live()).edit.dirty && (await editSerial()) > serial);
  assert.equal(lineOf(readFileSync(panelFile, "latin1"), 39), "gauge17=Tarvo5!SWland, 610, 800, 90, 88");
  await until("the badge", async () => (await page.locator("#edit-state").textContent()) === "saved");
  // Typed and undone: the number is taken, then taken back; the field shows the line again.
  const saved = await source();
  serial = await editSerial();
  await page.locator("#edit-y").fill("790");
  await page.keyboard.press("Control+z");
  await until("taken and undone", async () => (await live()).edit.redo && (await editSerial()) > serial + 1);
  assert.equal(await source(), saved);
  assert.equal((await live()).edit.redo_label, "move [Window00] gauge17 to 610,790");
  await until("the field", async () => (await page.locator("#edit-y").inputValue()) === "800");
});

test("the file's text follows the selection; a line typed is taken, or refused with the reader's reason", async () => {
  await page.locator("#edit-text summary").click();
  await select("gauge19");
  const nav = await gaugeOf("gauge19");
  await until("its line marked", async () => (await page.locator("#edit-text-lines li.selected").getAttribute("data-line")) === String(nav.line));
  assert.equal(await page.locator("#edit-line").inputValue(), nav.text);
  // A line of the text selects its gauge.
  const land = await gaugeOf("gauge17");
  await page.locator(`#edit-text-lines li[data-line="${land.line}"]`).click();
  await until("gauge17 selected", async () => /gauge17/.test(await page.locator("#edit-selection").textContent()));
  let serial = await editSerial();
  await page.locator("#edit-line").fill("gauge17=Tarvo5!SWland, 640, 800, 90, 88 // moved by hand");
  await page.locator("#edit-line").press("Enter");
  await edited(serial);
  assert.equal(lineOf(await source(), land.line), "gauge17=Tarvo5!SWland, 640, 800, 90, 88 // moved by hand");
  assert.equal((await gaugeOf("gauge17")).x, 640);
  await until("the text in step", async () =>
    (await page.locator(`#edit-text-lines li[data-line="${land.line}"]`).textContent()).includes("640"));
  const before = await source();
  serial = await editSerial();
  await page.locator("#edit-line").fill("gauge17=Tarvo5!SWland, 200000, 800, 90, 88");
  await page.locator("#edit-line").press("Enter");
  await until("the refusal", async () => /would warn/.test(await page.locator("#edit-message").textContent()));
  assert.match(await page.locator("#edit-message").textContent(), /position 200000,800 is out of range/);
  assert.equal(await source(), before);
  assert.equal(await editSerial(), serial);
});

test("align lines the selection up on the first selected; a copy pasted into another window keeps its line's words", async () => {
  await select("gauge08", "gauge05", "gauge06");
  const before = await source();
  const serial = await editSerial();
  await page.locator('[data-arrange="align:top"]').click();
  await edited(serial);
  const text = await source();
  assert.equal(lineOf(text, 28), "gauge08=Tarvo5!Acelerador, 960, 420, 96, 158");
  assert.equal(text.split("\n").filter((l, i) => l !== before.split("\n")[i]).length, 1);
  await select("gauge17");
  await page.keyboard.press("Control+c");
  await page.locator('#edit-windows .tile[data-view="Window01"]').click();
  const pasted = await editSerial();
  await page.keyboard.press("Control+v");
  await edited(pasted);
  const copyOf = (await layout()).gauges.find((g) => g.section === "Window01" && g.name === "Tarvo5!SWland");
  // Held inside the 600 x 400 units of the window.
  assert.deepEqual([copyOf.x, copyOf.y, copyOf.w, copyOf.h], [510, 312, 90, 88]);
  await until("the copy selected", async () => /\[Window01\] /.test(await page.locator("#edit-selection").textContent()));
});

test("an XML gauge beside the panel is laid out as a placeholder of the size given, and listed as one after", async () => {
  await page.locator('#edit-windows .tile[data-view="screen"]').click();
  await page.locator("#edit-window-choice").selectOption("Window00");
  const pick = page.locator('.edit-placeholder-pick[data-name="Radios!KX155"]');
  await until("the XML gauge listed", () => pick.isVisible());
  assert.equal(await pick.getAttribute("title"), "XML gauge beside the panel");
  await pick.click();
  await page.locator("#edit-placeholder-w").fill("300");
  await page.locator("#edit-placeholder-h").fill("80");
  const serial = await editSerial();
  await page.locator("#edit-placeholder-add").click();
  await edited(serial);
  const added = (await layout()).gauges.find((g) => g.name === "Radios!KX155");
  assert.deepEqual([added.section, added.x, added.y, added.w, added.h], ["Window00", 0, 0, 300, 80]);
  assert.ok(added.skipped, "no module here draws it");
  assert.match(await source(), /\ngauge25=Radios!KX155, 0, 0, 300, 80\n/);
  await until("listed as a placeholder of the file", async () =>
    (await page.locator('.edit-placeholder-pick[data-name="Radios!KX155"]').first().getAttribute("title")) === "placeholder in the file");
});

test("an edit another page overtook gets 409; the page reads the layout again and keeps its selection by the gauge", async () => {
  await page.locator('#edit-windows .tile[data-view="screen"]').click();
  await select("gauge19");
  assert.match(await page.locator("#edit-selection").textContent(), /gauge19 Tarvo5!SWnav/);
  // The page hears of no change: its next edit goes out on the serial it has.
  await page.route("**/api/stream*", (r) => r.abort());
  const { serial } = await layout();
  const removed = await json(server.url, "/api/edit", { op: "remove", section: "Window00", gauge: "gauge03", serial });
  assert.equal(removed.status, 200);
  const before = await source();
  failed.length = 0;
  await page.keyboard.press("Delete");
  await until("the refusal", async () => /changed since serial/.test(await page.locator("#edit-message").textContent()));
  assert.ok(failed.some((f) => /^409 .*\/api\/edit$/.test(f)), failed.join("\n"));
  assert.equal(await source(), before);
  // The same gauge, renumbered by the other page's edit, is still the one selected.
  await until("the selection by the gauge", async () => /gauge18 Tarvo5!SWnav/.test(await page.locator("#edit-selection").textContent()));
  await page.unroute("**/api/stream*");
  await page.keyboard.press("Delete");
  await until("the delete", async () => !/Tarvo5!SWnav/.test(await source()));
});

test("a window past a gap in the titles is shown apart, marked not created, and its fix creates it", async () => {
  const small = panelCopy("tarvo-editor-gap-");
  writeFileSync(small.panelFile, "[Window Titles]\nwindow00=Main\nwindow02=Spare\n" +
    "[Window00]\nsize_mm=400,300\nBackground_color=40,40,40\n" +
    "[Window02]\nsize_mm=200,100\nBackground_color=60,60,60\nvisible=0\n");
  const gapServer = await startServer({ panel: small.panelFile });
  const opened = await openPage(gapServer.url);
  try {
    const p = opened.page;
    await p.keyboard.press("e");
    const tile = p.locator('#edit-windows .tile.not-created[data-view="Window02"]');
    await until("the window marked", () => tile.isVisible());
    assert.match(await tile.textContent(), /not created: \[Window Titles\] stops at window00/);
    await p.locator('#edit-windows .edit-fix[data-section="Window02"]').click();
    const windows = async () => (await json(gapServer.url, "/api/layout")).body.windows;
    await until("the window created", async () => (await windows()).every((w) => w.created));
    assert.equal((await windows()).length, 2);
    await until("the mark gone", async () => (await p.locator("#edit-windows .not-created, #edit-windows .edit-fix").count()) === 0);
  } finally {
    await opened.browser.close();
    await gapServer.stop();
    small.remove();
  }
});
