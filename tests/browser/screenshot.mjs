// The editor's picture in the README (docs/editor.png), taken in headless
// Chromium as the browser tests drive it: the default panel in edit mode,
// the engine cluster held in a drag that snaps to its neighbours.
//   node screenshot.mjs [OUT.png]   (after ./build.sh; TARVO_GAUGEHOST and
//   TARVO_WIN32_DIR as for the tests)
import { join } from "node:path";
import { startServer, launchBrowser, panelCopy, json, until, sourceDir } from "./support.mjs";

const out = process.argv[2] ?? join(sourceDir, "docs/editor.png");
const copy = panelCopy("tarvo-screenshot-");
const server = await startServer({ panel: copy.panelFile });
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1600, height: 980 });
  await page.goto(server.url);
  await until("the first frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
  await page.keyboard.press("e");
  await until("the picker", () => page.locator('.edit-pick[data-name="Tarvo5!SWland"]').isVisible());
  await page.locator("#edit-grid").check();
  const engine = (await json(server.url, "/api/layout")).body.gauges.find((g) => g.key === "gauge07");
  const r = await page.locator("#screen").boundingBox();
  const at = (x, y) => [r.x + x * r.width / 1600, r.y + y * r.height / 1000];
  await page.mouse.move(...at(engine.box[0] + 160, engine.box[1] + 160));
  await page.mouse.down();
  await page.mouse.move(...at(engine.box[0] + 172, engine.box[1] + 131), { steps: 8 });
  await new Promise((done) => setTimeout(done, 300));
  await page.screenshot({ path: out });
  await page.mouse.up();
  console.log("wrote " + out);
} finally {
  await browser.close();
  await server.stop();
  copy.remove();
}
