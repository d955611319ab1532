// The static site (build/web) in headless Chromium from a plain static server
// on loopback: the host runs in the page, so the first frame is the golden
// picture, a click flips SWland, a drag moves the throttle, SWToggle opens the
// sub panel, the editor's move downloads the bytes `gaugehost edit` writes,
// a panel folder of one's own opens with its own bitmaps, a gauge alone
// shows for the reference's cards, and every request is for a file of the site.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, startStaticServer, panelCopy, until, sourceDir, nativeHost, win32Dir } from "./support.mjs";

const site = process.env.TARVO_SITE_DIR ?? join(sourceDir, "build/web");
let server, browser, page, desc;
const asked = [];  // every address the page asked for

const call = (path, body) => page.evaluate(([p, b]) => window.tarvoSite.transport.request(p, b).then((a) => a.body), [path, body]);
const live = () => call("/api/live");
const state = () => call("/api/state");
const gauge = (name) => desc.gauges.find((g) => g.name === name);
const elementOf = (s, name, ref) => s.gauges.find((g) => g.gauge === name).elements.find((e) => e.ref === ref);

async function open(query = "") {
  await page.goto(server.url + query);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame), 60000);
  desc = await call("/api/panel");
}

before(async () => {
  assert.ok(existsSync(join(site, "index.html")), `${site} is missing: the WebAssembly build's site target makes it`);
  server = await startStaticServer(site);
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on("request", (r) => asked.push(r.url()));
  // The hash of each whole frame as it is drawn, before the next one.
  await page.addInitScript(() => {
    window.wholeFrames = [];
    window.addEventListener("preview-frame", (e) => {
      if (!e.detail.whole) return;
      const c = document.getElementById("screen");
      const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let h = 0xcbf29ce484222325n;
      const feed = (b) => { h = ((h ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn; };
      for (const v of [c.width, c.height]) for (let i = 0; i < 4; ++i) feed((v >>> (8 * i)) & 255);
      for (let i = 0; i < data.length; ++i) feed(data[i]);
      window.wholeFrames.push(h.toString(16).padStart(16, "0"));
    });
  });
  await open();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The golden list's hash of an entry, and the page's canvas hashed as the
// goldens are (64-bit FNV-1a over width, height and the RGBA bytes).
const golden = (name) => readFileSync(join(sourceDir, "tests/golden/golden.list"), "utf8").split("\n")
  .map((l) => l.split(/\s+/)).find((w) => w[0] === name)[1];
// The whole frames drawn since the page opened, hashed as the goldens are
// (64-bit FNV-1a over width, height and the RGBA bytes).
const wholeFrames = () => page.evaluate(() => window.wholeFrames);
const boxHash = (box) => page.evaluate(([x, y, w, h]) => {
  const data = document.getElementById("screen").getContext("2d").getImageData(x, y, w, h).data;
  let hash = 2166136261;
  for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
  return hash;
}, box);
const pixelsChange = (box, before) => until(`the pixels of ${box} to change`, async () => (await boxHash(box)) !== before);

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

test("the first frame is the golden picture", async () => {
  assert.equal((await wholeFrames())[0], golden("default"));
});

test("the side panel follows the program's state messages; its messages are the program's", async () => {
  const status = () => page.locator("#status").textContent();
  const first = await status();
  assert.match(first, /^frame \d+ · update \d+/);
  await until("the status to move on", async () => (await status()) !== first);
  const listed = await call("/api/messages");
  const counted = (await live()).messages;
  assert.equal(listed.serial, counted.serial);
  assert.equal(listed.messages.length, counted.count);
});

test("a click on SWland flips it, on the screen too", async () => {
  const box = gauge("Tarvo5!SWland").box;
  const before = await boxHash(box);
  assert.equal((await live()).variables["14"], 0);
  await clickAt(box[0] + box[2] / 2, box[1] + box[3] / 2);
  await until("landing light on", async () => (await live()).variables["14"] === 1);
  await until("the switch icon up", async () => elementOf(await state(), "Tarvo5!SWland", "icon#1").state === 1);
  await pixelsChange(box, before);
});

test("dragging the throttle moves variable 128 and the knob", async () => {
  const name = "Tarvo5!Acelerador";
  const box = gauge(name).box;
  const before = await boxHash(box);
  const from = await onPage(...gaugePixel(name, 30, 60));
  const to = await onPage(...gaugePixel(name, 30, 5));
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 6 });
  await page.mouse.up();
  await until("throttle full", async () => (await live()).variables["128"] === 16383);
  await pixelsChange(box, before);
});

test("SWToggle opens the fuel sub panel", async () => {
  const sub = desc.windows.find((w) => w.ident === 10001);
  const before = await boxHash(sub.box);
  const toggle = gauge("Tarvo5!SWToggle").box;
  await clickAt(toggle[0] + toggle[2] / 2, toggle[1] + toggle[3] / 2);
  await until("the sub panel open", async () => (await live()).windows.find((w) => w.ident === 10001).visible);
  await pixelsChange(sub.box, before);
  await until("its box ticked", () => page.locator("#win-1").isChecked());
});

test("the editor's move, saved, downloads the bytes gaugehost edit writes", async () => {
  await open();
  await page.keyboard.press("e");
  await until("edit mode", () => page.locator("#edit-layer").isVisible());
  await until("the layout", async () => (await page.locator("#edit-layer rect.edit-gauge").count()) > 20);
  await page.locator("#edit-snap").uncheck();
  const engine = gauge("tarvo1!Engine").box;
  const a = await onPage(engine[0] + engine[2] / 2, engine[1] + engine[3] / 2);
  const b = await onPage(engine[0] + engine[2] / 2 + 40, engine[1] + engine[3] / 2 - 20);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 8 });
  await page.mouse.up();
  await until("the edit", async () => (await live()).edit.dirty);
  const download = page.waitForEvent("download");
  await page.locator("#edit-save").click();
  const file = await (await download).path();
  const downloaded = readFileSync(file);

  const copy = panelCopy("tarvo-site-edit-");
  try {
    const ops = join(copy.folder, "ops.json");
    writeFileSync(ops, JSON.stringify({ op: "move", section: "Window00", gauge: "gauge07", x: 640, y: 380 }));
    const expected = execFileSync(nativeHost, ["edit", copy.panelFile, ops, "-o", "-", "--gauges", win32Dir]);
    assert.ok(Buffer.compare(downloaded, expected) === 0, "the download differs from gaugehost edit's file");
  } finally {
    copy.remove();
  }
  await page.keyboard.press("e");
});

test("a panel folder given to the page opens with its own bitmaps", async () => {
  // The default panel's folder with a main background of another colour.
  const copy = panelCopy("tarvo-site-folder-");
  try {
    const bmp = readFileSync(join(copy.folder, "panel_main.bmp"));
    const offset = bmp.readUInt32LE(10);
    for (let i = offset; i < bmp.length; ++i) bmp[i] = 255 - bmp[i];
    writeFileSync(join(copy.folder, "panel_main.bmp"), bmp);
    const out = join(copy.folder, "expected.png");
    const rendered = execFileSync(nativeHost, ["render", copy.panelFile, "-o", out, "--gauges", win32Dir], { encoding: "utf8" });
    const expected = /pixel_hash ([0-9a-f]{16})/.exec(rendered)[1];
    await open();
    const wholes = (await wholeFrames()).length;
    await page.locator("#site-folder").setInputFiles(copy.folder);
    await until("the folder's first frame", async () => (await wholeFrames()).length > wholes);
    assert.equal((await wholeFrames())[wholes], expected);
    await until("the folder's panel described", async () =>
      (await page.locator("#panel-path").textContent()).startsWith("/folders/"));
  } finally {
    copy.remove();
  }
});

test("a gauge alone, as the reference's cards link it, with its variables", async () => {
  await open("?gauge=Tarvo5!SWland");
  assert.deepEqual([desc.screen.width, desc.screen.height], gauge("Tarvo5!SWland").native);
  assert.ok(desc.variables.some((v) => v.token === 14), "the landing light's slider");
  // A name the site's modules do not have opens nothing of it, and says so.
  await page.goto(server.url + "?gauge=Tarvo5!NoSuch%0A[Window01]");
  await until("the problem told", async () => /no gauge/.test(await page.locator("#last-actions").textContent()));
});

test("every request is for a file of the site, none for an API", () => {
  assert.ok(server.requests.length > 0);
  for (const url of asked) assert.ok(url.startsWith(server.url) || url.startsWith("blob:"), `the page asked for ${url}`);
  for (const path of server.requests) {
    assert.ok(!path.startsWith("/api/"), `a request for ${path}`);
    const file = path === "/" ? "index.html" : path.slice(1);
    assert.ok(existsSync(join(site, file)), `a request for ${path}, not a file of the site`);
  }
});
