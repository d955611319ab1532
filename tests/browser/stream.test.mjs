// The page on the push stream: its canvas, built from the changed parts of
// each frame, ends as the server's screen; pages stay in step with each
// other; a page that stops reading holds up nobody; one window alone fills
// the browser's window, answers touch, goes full screen and keeps the
// device awake; and beyond this machine the access key is asked for.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir } from "./support.mjs";

const panel = join(sourceDir, "panels/tarvo/panel.cfg");
let server, browser, desc;

before(async () => {
  server = await startServer({ panel });
  browser = await launchBrowser({ hasTouch: true });
  desc = (await json(server.url, "/api/panel")).body;
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

const live = async () => (await json(server.url, "/api/live")).body;
const post = (path, body) => json(server.url, path, body);
const gauge = (name) => desc.gauges.find((g) => g.name === name && g.window === 0);
const centre = (box) => [box[0] + Math.floor(box[2] / 2), box[1] + Math.floor(box[3] / 2)];

async function openPage(query = "", viewport, init) {
  const page = await browser.newPage();
  if (viewport) await page.setViewportSize(viewport);
  if (init) await page.addInitScript(init);
  await page.goto(server.url + query);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
  return page;
}

// A fingerprint of the canvas's pixels in a box (all of it without one).
const canvasHash = (page, box) => page.evaluate((box) => {
  const canvas = document.getElementById("screen");
  const [x, y, w, h] = box ?? [0, 0, canvas.width, canvas.height];
  const data = canvas.getContext("2d").getImageData(x, y, w, h).data;
  let hash = 2166136261;
  for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
  return hash;
}, box);

// The same fingerprint of GET /api/screen.png, decoded in the page as the
// page decodes its tiles.
const screenPngHash = (page) => page.evaluate(async () => {
  const blob = await (await fetch("/api/screen.png", { cache: "no-store" })).blob();
  const bitmap = await createImageBitmap(blob, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  const c = document.createElement("canvas");
  c.width = bitmap.width;
  c.height = bitmap.height;
  c.getContext("2d").drawImage(bitmap, 0, 0);
  const data = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let hash = 2166136261;
  for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
  return hash;
});

const frameShown = async (page) => Number(await page.evaluate(() => document.getElementById("screen").dataset.frame));
const showsNewest = (page) => until("the newest frame on the page", async () => (await frameShown(page)) === (await live()).frame);

// Where a pixel of the page's picture stands in the browser's window.
async function onPage(page, x, y) {
  const canvas = page.locator("#screen");
  const r = await canvas.boundingBox();
  const size = await canvas.evaluate((c) => [c.width, c.height]);
  return { x: r.x + (x + 0.5) * r.width / size[0], y: r.y + (y + 0.5) * r.height / size[1] };
}

async function paused(on) {
  await post("/api/pause", { on });
  await until(on ? "paused" : "running", async () => (await live()).paused === on);
}

test("after a burst of changes the canvas holds the pixels of /api/screen.png", { timeout: 120000 }, async () => {
  const page = await openPage();
  const screen = await openPage("?screen");
  // A page served beyond this machine over plain HTTP is no secure context:
  // it decodes its tiles without ImageDecoder.
  const insecure = await openPage("?screen", undefined, () => { delete window.ImageDecoder; });
  assert.equal(await insecure.evaluate(() => "ImageDecoder" in window), false);
  const pages = [page, screen, insecure];
  // Needles, a switch, a sub panel, night and back, all running.
  for (let i = 0; i < 12; ++i) {
    await post("/api/set", { token: 128, value: (i * 4099) % 16384 });
    await post("/api/set", { token: 129, value: (i * 7001) % 16384 });
    if (i % 4 === 0) await post("/api/set", { token: 14, value: (i / 4) % 2 });
    if (i === 5) await post("/api/window", { ident: 10001, open: true });
    if (i === 7) await post("/api/night", { on: true });
    if (i === 9) await post("/api/night", { on: false });
  }
  await paused(true);
  for (const p of pages) {
    await showsNewest(p);
    assert.equal(await canvasHash(p), await screenPngHash(p));
  }
  // Steps while paused: each frame drawn over the last.
  for (let i = 0; i < 5; ++i) {
    await post("/api/set", { token: 128, value: 1000 * i });
    await post("/api/step", { updates: 1 });
  }
  await post("/api/window", { ident: 10001, open: false });
  for (const p of pages) {
    await showsNewest(p);
    assert.equal(await canvasHash(p), await screenPngHash(p));
  }
  await paused(false);
  for (const p of pages) await p.close();
});

test("a tile that does not decode ends its stream; the next brings the whole picture", { timeout: 60000 }, async () => {
  // The third tile the page decodes fails, as a tile with a fault in its bytes would.
  const page = await openPage("?screen", undefined, () => {
    let decoded = 0;
    const decode = ImageDecoder.prototype.decode;
    ImageDecoder.prototype.decode = function (...args) {
      return ++decoded === 3 ? Promise.reject(new Error("a tile with a fault")) : decode.apply(this, args);
    };
  });
  for (let i = 0; i < 4; ++i) await post("/api/set", { token: 128, value: 3000 * i });
  await until("the fault", () => page.evaluate(() => document.getElementById("screen").dataset.faults === "1"));
  await paused(true);
  try {
    await showsNewest(page);
    assert.equal(await canvasHash(page), await screenPngHash(page));
  } finally {
    await paused(false);
    await page.close();
  }
});

test("a click on one page shows on another, the screen's page and one window's", { timeout: 60000 }, async () => {
  const a = await openPage();
  const b = await openPage("?window=0");
  const box = gauge("Tarvo5!SWland").box;
  const was = (await live()).variables["14"];
  const before = await canvasHash(b, box);
  const p = await onPage(a, ...centre(box));
  await a.mouse.click(p.x, p.y);
  await until("the landing light switched", async () => (await live()).variables["14"] !== was);
  await until("the other page's switch moved", async () => (await canvasHash(b, box)) !== before);
  // And the side panel of a third page follows the same stream.
  const c = await openPage();
  await until("the side panel's value", async () =>
    Number(await c.locator("#var-14-num").inputValue().catch(() => NaN)) === (await live()).variables["14"]);
  for (const page of [a, b, c]) await page.close();
});

test("a page that stops reading holds up neither the server nor the other pages", { timeout: 120000 }, async () => {
  const page = await openPage();
  const { hostname, port } = new URL(server.url);
  // A page's stream whose reader stops after the head.
  const stalled = net.connect(Number(port), hostname);
  const received = [];
  let bytes = Buffer.alloc(0), stalledAt = 0, dropped = null, body = false;
  stalled.on("data", (d) => {
    bytes = Buffer.concat([bytes, d]);
    if (!body) {
      const end = bytes.indexOf("\r\n\r\n");
      if (end < 0) return;
      bytes = bytes.subarray(end + 4);
      body = true;
    }
    // The frames' seq and from (serve/stream.h's framing).
    while (bytes.length >= 4 && bytes.length >= 4 + bytes.readUInt32LE(0)) {
      const length = bytes.readUInt32LE(0);
      if (bytes[4] === 1) received.push([Number(bytes.readBigUInt64LE(9)), Number(bytes.readBigUInt64LE(17))]);
      bytes = bytes.subarray(4 + length);
    }
  });
  stalled.on("close", () => { dropped = `the server dropped the stalled stream after ${Date.now() - stalledAt} ms`; });
  try {
    await new Promise((resolve) => stalled.on("connect", resolve));
    stalled.write(`GET /api/stream HTTP/1.1\r\nHost: ${hostname}:${port}\r\n\r\n`);
    await until("the stalled page's first frame", () => received.length > 0);
    stalled.pause();
    stalledAt = Date.now();
    // Whole screens changing (1.4 MB each on the stream), more than the
    // socket's buffers hold.
    await paused(true);
    const painted = await page.evaluate(() => Number(document.getElementById("screen").dataset.painted));
    for (let i = 0; i < 16; ++i) await post("/api/night", { on: i % 2 === 0 });
    await showsNewest(page);
    // Read again (soon: a connection that takes nothing for 10 s is dropped),
    // the stalled page is brought to the newest frame, not sent every frame it
    // missed.
    stalled.resume();
    assert.ok(await page.evaluate(() => Number(document.getElementById("screen").dataset.painted)) >= painted + 8, "the reading page was sent the frames");
    assert.equal(await canvasHash(page), await screenPngHash(page));
    const newest = Number(await page.evaluate(() => document.getElementById("screen").dataset.seq));
    await until("the stalled page caught up", () => {
      if (dropped && !(received.length && received.at(-1)[0] === newest)) throw new Error(dropped);
      return received.length && received.at(-1)[0] === newest;
    });
    const seqs = received.map(([seq]) => seq);
    assert.ok(seqs.length < newest, `it skipped frames: ${seqs.join(" ")}`);
    assert.ok(received.slice(1).some(([, from]) => from === 0), "a whole frame brought it back");
  } finally {
    // Whatever happened, the next test finds the session running.
    stalled.destroy();
    await paused(false);
    await page.close();
  }
});

// The canvas's box in the browser's window, and the window's size.
const layout = (page) => page.evaluate(() => {
  const r = document.getElementById("screen").getBoundingClientRect();
  return { x: r.x, y: r.y, w: r.width, h: r.height, vw: innerWidth, vh: innerHeight,
           side: document.querySelector("aside").getBoundingClientRect().width,
           scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth };
});

test("one window alone fills the browser's window with its proportions kept, no side panel", { timeout: 60000 }, async () => {
  const sub = desc.windows.find((w) => w.ident === 10001);
  const [ww, wh] = [sub.box[2], sub.box[3]];
  const page = await openPage(`?window=${sub.number}`, { width: 1000, height: 900 });
  for (const viewport of [{ width: 1000, height: 900 }, { width: 1400, height: 500 }, { width: 480, height: 800 }]) {
    await page.setViewportSize(viewport);
    await until(`the fit of ${viewport.width}x${viewport.height}`, async () => {
      const l = await layout(page);
      const fills = Math.abs(l.w - l.vw) <= 1 || Math.abs(l.h - l.vh) <= 1;
      const inside = l.x >= -0.5 && l.y >= -0.5 && l.x + l.w <= l.vw + 0.5 && l.y + l.h <= l.vh + 0.5;
      const kept = Math.abs(l.w / l.h - ww / wh) < 0.01;
      return fills && inside && kept && l.side === 0 && !l.scrolls;
    }, 5000);
  }
  // The window's own pixels, closed on the screen as it is.
  assert.deepEqual(await page.locator("#screen").evaluate((c) => [c.width, c.height]), [ww, wh]);
  assert.equal((await live()).windows.find((w) => w.ident === 10001).visible, false);
  // A window the panel does not have is named, with the ones it has.
  const missing = await browser.newPage();
  await missing.goto(server.url + "?window=77");
  await until("the message", async () => (await missing.locator("#messages").textContent()).includes("[Window77]"));
  await missing.close();
  await page.close();
});

test("the side panel folds away and the screen takes the room", { timeout: 60000 }, async () => {
  const page = await openPage();
  const open = await layout(page);
  await page.locator("#fold").click();
  await until("folded", async () => (await layout(page)).side === 0);
  const folded = await layout(page);
  assert.ok(folded.w > open.w, `${folded.w} > ${open.w}`);
  // It stays folded on the next visit.
  await page.reload();
  await until("folded again", async () => (await layout(page)).side === 0);
  await page.locator("#fold").click();
  await until("unfolded", async () => (await layout(page)).side > 0);
  await page.close();
});

test("full screen and keep awake, on request and back", { timeout: 60000 }, async () => {
  const page = await openPage("?screen");
  const full = () => page.evaluate(() => [Boolean(document.fullscreenElement), document.body.classList.contains("full-screen")]);
  await page.locator("[data-action=fullscreen]").first().click();
  await until("full screen", async () => (await full()).every(Boolean));
  await page.locator("[data-action=fullscreen]").first().click();
  await until("back from full screen", async () => !(await full()).some(Boolean));
  const awake = () => page.locator("#awake").evaluate((b) => [b.dataset.awake, b.classList.contains("on")]);
  await page.locator("#awake").click();
  await until("kept awake", async () => ["lock", "video"].includes((await awake())[0]));
  await page.locator("#awake").click();
  assert.deepEqual(await awake(), ["off", false]);
  await page.close();
  // Where the browser grants no wake lock (plain HTTP beyond this machine), a
  // muted, hidden video plays instead; also while the panel stands still.
  const other = await openPage("?screen", undefined, () => { delete Navigator.prototype.wakeLock; });
  await paused(true);
  try {
    await other.locator("#awake").click();
    await until("kept awake by a video", async () => (await other.locator("#awake").getAttribute("data-awake")) === "video");
    assert.equal(await other.evaluate(() => !document.querySelector("video.awake-video").paused), true);
    await other.locator("#awake").click();
    assert.equal(await other.evaluate(() => document.querySelector("video.awake-video").paused), true);
  } finally {
    await paused(false);
    await other.close();
  }
});

// Fingers through Chromium's own touch input, as a tablet's come: each call
// gives the fingers on the glass now (a finger left out is lifted).
async function fingers(page) {
  const cdp = await page.context().newCDPSession(page);
  let down = 0;
  return async (points) => {
    const type = points.length === 0 ? "touchEnd" : points.length > down ? "touchStart" : "touchMove";
    down = points.length;
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  };
}

test("touch flips a switch and drags a lever on a window's page; a second finger is ignored", { timeout: 60000 }, async () => {
  const page = await openPage("?window=0", { width: 900, height: 600 });
  // A tap on SWland.
  const was = (await live()).variables["14"];
  const tap = await onPage(page, ...centre(gauge("Tarvo5!SWland").box));
  await page.touchscreen.tap(tap.x, tap.y);
  await until("the landing light switched", async () => (await live()).variables["14"] !== was);
  // The throttle dragged to the top by one finger, while a second finger
  // taps SWland: the drag goes on, the switch stays.
  const lever = gauge("Tarvo5!Acelerador");
  const at = (gx, gy) => onPage(page, lever.box[0] + Math.floor(gx * lever.box[2] / lever.native[0]),
                                lever.box[1] + Math.floor(gy * lever.box[3] / lever.native[1]));
  await post("/api/set", { token: 128, value: 0 });
  const from = await at(30, 60), to = await at(30, 5);
  const light = (await live()).variables["14"];
  const touch = await fingers(page);
  await touch([[from.x, from.y]]);
  await until("the lever taken", async () => (await live()).pressed === "Tarvo5!Acelerador");
  await touch([[from.x, from.y], [tap.x, tap.y]]);
  await touch([[from.x, from.y]]);
  for (let i = 1; i <= 6; ++i) await touch([[from.x, from.y + (to.y - from.y) * i / 6]]);
  await touch([]);
  await until("throttle full", async () => (await live()).variables["128"] === 16383);
  await until("released", async () => (await live()).pressed === null);
  assert.equal((await live()).variables["14"], light, "the second finger did nothing");
  // The page neither scrolled nor zoomed.
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  await page.close();
});
