// Record and replay in headless Chromium: a session flown in the page by
// clicking and dragging, with a Mark, becomes a scenario file that
// `gaugehost run` replays to the same picture with every expectation held;
// a flight replayed by `serve --replay` plays, pauses, speeds and seeks from
// the page.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, writeFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startServer, launchBrowser, json, until, sourceDir, nativeHost, win32Dir } from "./support.mjs";

const folder = mkdtempSync(join(tmpdir(), "tarvo-record-"));
cpSync(join(sourceDir, "panels/tarvo"), join(folder, "panel"), { recursive: true });
let browser;

before(async () => { browser = await launchBrowser(); });
after(async () => {
  await browser?.close();
  rmSync(folder, { recursive: true, force: true });
});

// The page of a server, and where a pixel of a gauge stands on it.
async function open(server) {
  const page = await browser.newPage();
  await page.goto(server.url);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
  const desc = (await json(server.url, "/api/panel")).body;
  const onPage = async (name, gx, gy) => {
    const g = desc.gauges.find((x) => x.name === name);
    const r = await page.locator("#screen").boundingBox();
    const x = g.box[0] + (gx + 0.5) * g.box[2] / g.native[0], y = g.box[1] + (gy + 0.5) * g.box[3] / g.native[1];
    return { x: r.x + x * r.width / desc.screen.width, y: r.y + y * r.height / desc.screen.height };
  };
  return { page, desc, onPage };
}
const live = async (server) => (await json(server.url, "/api/live")).body;

test("a session flown in the page, marked and stopped, replays as a scenario to the same picture", async () => {
  const server = await startServer({ panel: join(folder, "panel", "panel.cfg") });
  try {
    const { page, onPage } = await open(server);
    await page.locator("#record").click();
    await until("recording", async () => (await live(server)).recording.on);
    await until("the button to stop", async () => (await page.locator("#record").textContent()) === "■ Stop");

    const sw = await onPage("Tarvo5!SWland", 30, 40);
    await page.mouse.click(sw.x, sw.y);
    await until("landing light on", async () => (await live(server)).variables["14"] === 1);
    const from = await onPage("Tarvo5!Acelerador", 30, 60), to = await onPage("Tarvo5!Acelerador", 30, 5);
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    await page.mouse.move(to.x, to.y, { steps: 8 });
    await page.mouse.up();
    await until("throttle full", async () => (await live(server)).variables["128"] === 16383);
    await page.locator("#var-304-num").fill("12");
    await page.locator("#var-304-num").dispatchEvent("change");
    await until("left tank at 12 and held", async () => {
      const l = await live(server);
      return l.variables["304"] === 12 && l.held.includes(304);
    });
    await page.locator("summary", { hasText: "Failures" }).click();
    await page.locator("#fail-20").check();
    await page.locator("#win-1").check();  // [Window01], ident 10001
    await until("the sub panel open", async () => (await live(server)).windows.find((w) => w.ident === 10001).visible);
    await page.waitForTimeout(500);  // some updates go by

    await page.locator("#mark-gauges").selectOption(["Tarvo5!SWland", "Tarvo5!Acelerador", "Tarvo5!fuelL", "Tarvo5!Clock"]);
    await page.locator("#mark-tolerance").fill("0.2");
    await page.locator("#mark").click();
    await until("marked", async () => (await live(server)).recording.marks === 1);
    await page.locator("#var-304-release").click();
    await until("left tank released", async () => !(await live(server)).held.includes(304));
    await page.locator("#record").click();
    await until("stopped", async () => !(await live(server)).recording.on);
    assert.ok(await page.locator("#recording-link").isVisible());

    const res = await fetch(new URL("/api/recording.scn?folder=" + encodeURIComponent(folder), server.url));
    assert.equal(res.status, 200);
    const text = await res.text();
    for (const line of ["panel panel/panel.cfg\n", "press at ", "move to ", "release at ", "set left_tank_fuel_gal 12\n",
                        "fail electrical_panels\n", "window 10001 open\n", "# mark 1: Clock, fuelL, Acelerador, SWland\n",
                        "expect state SWland icon#1 1\n", "expect angle fuelL needle#1 ", "release left_tank_fuel_gal\n"])
      assert.ok(text.includes(line), `the recording has '${line}':\n${text}`);
    const scenario = join(folder, "recorded.scn");
    writeFileSync(scenario, text);
    const transcript = execFileSync(nativeHost, ["run", "--gauges", win32Dir, "--out", folder, scenario], { encoding: "utf8" });
    assert.match(transcript, /== recorded\.scn: ok \(\d+ expectations\)/);
    const shown = /the preview showed pixel_hash ([0-9a-f]{16})/.exec(text)[1];
    assert.match(transcript, new RegExp(`recording\\.png 1600x1000 pixel_hash ${shown}`));
  } finally {
    await server.stop();
  }
});

test("a replayed flight plays, pauses, speeds and seeks from the page", async () => {
  const server = await startServer({
    panel: join(folder, "panel", "panel.cfg"),
    args: ["--replay", join(sourceDir, "tests/flights/sample.csv"), "--interpolate"],
  });
  try {
    const { page } = await open(server);
    await until("the flight's controls", () => page.locator("#flight-box").isVisible());
    const first = (await live(server)).replay;
    assert.equal(first.file, "sample.csv");
    assert.equal(first.duration, 275);
    assert.deepEqual((await live(server)).replayed.length, 33);
    await until("the flight running", async () => (await live(server)).replay.seconds > first.seconds);

    // Seek to the turn: the turn coordinator's needle right of level.
    await page.locator("#flight-play").click();
    await until("paused", async () => (await live(server)).paused);
    await page.locator("#flight-seek").evaluate((bar) => {
      bar.value = "150";
      bar.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await until("at 150 s", async () => Math.abs((await live(server)).replay.seconds - 150) < 0.1);
    await json(server.url, "/api/step", { updates: 10 });  // the needle turns a few degrees an update
    await until("the turn shown", async () => {
      const s = (await json(server.url, "/api/state")).body;
      const turn = s.gauges.find((g) => g.gauge === "tarvo1!Turn").elements.find((e) => e.ref === "needle#1");
      return Math.abs(turn.angle_deg - 110.7) < 0.05;
    });
    await until("the page's time", async () => (await page.locator("#flight-time").textContent()).startsWith("150."));

    await page.locator("#flight-speed").selectOption("4");
    await until("4x", async () => (await live(server)).speed === 4);
    await page.locator("#flight-play").click();
    const at = (await live(server)).replay.seconds;
    await until("playing faster", async () => (await live(server)).replay.seconds > at + 2);
    assert.equal(await page.locator("#flight-play").textContent(), "pause");
  } finally {
    await server.stop();
  }
});
