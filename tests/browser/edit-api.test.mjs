// The editor's API over HTTP, on a copy of the default panel: an edit changes
// the session's text and the panel shown but not the file until a save; a
// save writes the file (the old one kept as panel.cfg.bak) and is refused
// after an outside change unless forced; undo and redo go over the whole
// session; a bad operation changes nothing.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { readFileSync, writeFileSync, readdirSync } from "node:fs";
import { startServer, panelCopy, json, until } from "./support.mjs";

const copy = panelCopy("tarvo-edit-api-");
const panelFile = copy.panelFile;
const original = readFileSync(panelFile, "latin1");
let server;

before(async () => { server = await startServer({ panel: panelFile }); });
after(async () => {
  await server?.stop();
  copy.remove();
});

const source = async () => (await fetch(new URL("/api/source", server.url))).text();
const live = async () => (await json(server.url, "/api/live")).body;
const layout = async () => (await json(server.url, "/api/layout")).body;
const gaugeBox = async (name) => (await json(server.url, "/api/panel")).body.gauges.find((g) => g.name === name).box;

// The lines of b that differ from a's, by number.
function changedLines(a, b) {
  const x = a.split("\n"), y = b.split("\n");
  const out = [];
  for (let i = 0; i < Math.max(x.length, y.length); ++i) if (x[i] !== y[i]) out.push([i + 1, x[i], y[i]]);
  return out;
}

test("an edit changes one line of the text and the panel shown, not the file", async () => {
  const generation = (await live()).generation;
  const a = await json(server.url, "/api/edit", { op: "move", section: "window00", gauge: "gauge07", x: 610, y: 395 });
  assert.equal(a.status, 200, JSON.stringify(a.body));
  assert.equal(a.body.edit.dirty, true);
  assert.deepEqual(changedLines(original, await source()),
                   [[27, "gauge07=tarvo1!Engine, 600, 400, 320, 320", "gauge07=tarvo1!Engine, 610, 395, 320, 320"]]);
  assert.equal(readFileSync(panelFile, "latin1"), original);
  await until("the new load", async () => (await live()).generation > generation);
  assert.deepEqual(await gaugeBox("tarvo1!Engine"), [610, 395, 320, 320]);
  const g = (await layout()).gauges.find((x) => x.key === "gauge07");
  assert.equal(g.text, "gauge07=tarvo1!Engine, 610, 395, 320, 320");
  assert.equal(g.line, 27);
});

test("undo and redo go over the session's steps", async () => {
  const add = await json(server.url, "/api/edit", { op: "add", section: "Window00", name: "Tarvo5!SWland", x: 1420, y: 620 });
  assert.equal(add.status, 200, JSON.stringify(add.body));
  assert.equal(add.body.gauge, "gauge25");
  const text = await source();
  assert.match(text, /gauge24=Tarvo5!SWToggle[^\n]*\ngauge25=Tarvo5!SWland, 1420, 620\n/);
  assert.equal((await json(server.url, "/api/undo", {})).status, 200);
  assert.equal((await json(server.url, "/api/undo", {})).status, 200);
  assert.equal(await source(), original);
  assert.equal((await live()).edit.dirty, false);
  const none = await json(server.url, "/api/undo", {});
  assert.equal(none.status, 400);
  assert.equal(none.body.error, "nothing to undo");
  assert.equal((await json(server.url, "/api/redo", {})).status, 200);
  assert.equal((await json(server.url, "/api/redo", {})).status, 200);
  assert.equal(await source(), text);
  assert.equal((await json(server.url, "/api/redo", {})).body.error, "nothing to redo");
  assert.equal((await live()).edit.undo_label, "add Tarvo5!SWland to [Window00] at 1420,620");
});

test("bad operations get 400 and change nothing", async () => {
  const before = await source();
  const serial = (await live()).edit.serial;
  const cases = [
    // body                                                                   message has
    ["{\"op\": \"move\",",                                                    "not JSON"],
    [{ op: "fly", section: "Window00" },                                       "unknown op \"fly\""],
    [{ op: "move", section: "Window00", gauge: "gauge07", x: 1 },              "'y' is missing"],
    [{ op: "move", section: "Window00", gauge: "gauge07", x: 1.5, y: 2 },      "'x' must be a whole number"],
    [{ op: "move", section: "Window00", gauge: "gauge07", x: 1, y: 2, z: 3 },  "unknown field 'z'"],
    [{ op: "move", section: "Window09", gauge: "gauge07", x: 1, y: 2 },        "no section [Window09]"],
    [{ op: "move", section: "Window00", gauge: "gauge70", x: 1, y: 2 },        "[Window00] has no gauge70"],
    [{ op: "resize", section: "Window00", gauge: "gauge07", w: -4, h: 2 },     "width must be between 1 and 100000"],
    [{ op: "add", section: "Window00", name: "Tarvo5!SWlnad", x: 1, y: 2 },    "no module found has a gauge Tarvo5!SWlnad (nearest: Tarvo5!SWland"],
    [{ op: "set", section: "Window01", key: "file", value: "../../etc/x.bmp" }, "which leaves it"],
    [{ op: "set", section: "Window01", key: "file", value: "/etc/passwd" },    "names a bitmap in the panel's folder"],
    [{ op: "set", section: "Window01", key: "title", value: "a\n[Window05]" }, "may not hold line ends"],
    [[{ op: "move", section: "Window00", gauge: "gauge07", x: 1, y: 2 }, { op: "remove", section: "Window00", gauge: "gauge99" }],
     "[Window00] has no gauge99"],
  ];
  for (const [body, message] of cases) {
    const res = await fetch(new URL("/api/edit", server.url), {
      method: "POST", headers: { "Content-Type": "application/json" },
      body: typeof body === "string" ? body : JSON.stringify(body),
    });
    const answer = await res.json();
    assert.equal(res.status, 400, `${JSON.stringify(body)}: ${JSON.stringify(answer)}`);
    assert.ok(answer.error.includes(message), `"${answer.error}" should say "${message}"`);
  }
  assert.equal(await source(), before);
  assert.equal((await live()).edit.serial, serial);
});

test("save writes the text and keeps the file as it was; an outside change is refused unless forced", async () => {
  const text = await source();
  const saved = await json(server.url, "/api/save", { force: false });
  assert.equal(saved.status, 200, JSON.stringify(saved.body));
  assert.equal(readFileSync(panelFile, "latin1"), text);
  assert.equal(readFileSync(panelFile + ".bak", "latin1"), original);
  assert.equal(saved.body.edit.dirty, false);

  // An edit here, and a change of the file from outside meanwhile.
  assert.equal((await json(server.url, "/api/edit", { op: "set", section: "Window01", key: "visible", value: "1" })).status, 200);
  const outside = text.replace("// Switches, bottom row", "// Switches, bottom row (changed elsewhere)");
  writeFileSync(panelFile, outside, "latin1");
  await until("the change seen", async () => (await live()).edit.changed_on_disk);
  const refused = await json(server.url, "/api/save", {});
  assert.equal(refused.status, 409);
  assert.match(refused.body.error, /changed on disk since it was read/);
  assert.equal(readFileSync(panelFile, "latin1"), outside);
  assert.match(await source(), /\[Window01\][^[]*visible=1/);

  // Reloading takes the file as it is (the edit one undo away); forcing writes over it.
  assert.equal((await json(server.url, "/api/revert", {})).status, 200);
  assert.equal(await source(), outside);
  assert.equal((await json(server.url, "/api/undo", {})).status, 200);
  const forced = await json(server.url, "/api/save", { force: true });
  assert.equal(forced.status, 200, JSON.stringify(forced.body));
  // The backup stays the file as it was before the session's first save.
  assert.equal(readFileSync(panelFile + ".bak", "latin1"), original);
  assert.doesNotMatch(readFileSync(panelFile, "latin1"), /changed elsewhere/);
  assert.equal((await live()).edit.changed_on_disk, false);
  assert.ok(!readFileSync(panelFile, "latin1").includes("\r"));
  assert.deepEqual(readdirSync(copy.folder).filter((f) => f.includes(".tmp")), [], "no temporary file is left");
});

test("the picker lists every gauge of both modules with its size, what it reads and its picture", async () => {
  const { body } = await json(server.url, "/api/gauges");
  // Both modules read; any other .gau of the folders is listed with why it could not be read.
  const ours = body.modules.filter((m) => ["Tarvo5", "tarvo1"].includes(m.name));
  assert.deepEqual(ours.map((m) => [m.name, m.error]), [["Tarvo5", null], ["tarvo1", null]]);
  assert.equal(body.gauges.length, 25);
  const toggle = body.gauges.find((g) => g.name === "Tarvo5!SWToggle");
  assert.equal(toggle.parameter, "window ident");
  const land = body.gauges.find((g) => g.name === "Tarvo5!SWland");
  assert.deepEqual(land.reads, [{ token: 14, name: "landing_light" }]);
  const png = await fetch(new URL(land.picture, server.url));
  assert.equal(png.headers.get("content-type"), "image/png");
  assert.deepEqual([...new Uint8Array(await png.arrayBuffer()).slice(1, 4)], [0x50, 0x4e, 0x47]);
  assert.equal((await fetch(new URL("/api/gauge.png?name=Tarvo5!Nothing", server.url))).status, 404);
  assert.deepEqual((await json(server.url, "/api/backgrounds")).body.files, ["panel_main.bmp", "panel_sub.bmp"]);
  const lint = (await json(server.url, "/api/lint")).body;
  assert.deepEqual(lint.findings, []);
});
