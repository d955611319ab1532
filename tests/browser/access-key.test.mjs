// The access key of a server bound beyond this machine, tested only inside a
// network namespace of the tests' own (run.sh makes one with unshare -n and
// gives its address in TARVO_OWN_NETWORK_ADDRESS), so that no test listens
// on or talks to the machine's real network.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { startServer, launchBrowser, until, sourceDir } from "./support.mjs";

const panel = join(sourceDir, "panels/tarvo/panel.cfg");
let browser;

before(async () => { if (outwardAddress()) browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// The address beyond loopback of the network namespace that run.sh made for
// these tests alone (unshare -n); none outside one, and the tests skip.
function outwardAddress() {
  return process.env.TARVO_OWN_NETWORK_ADDRESS || null;
}

const status = async (url, headers = {}) => {
  const res = await fetch(url, { headers, redirect: "manual" });
  await res.arrayBuffer();
  return { status: res.status, cookie: res.headers.get("set-cookie") };
};

test("beyond this machine the access key is asked of other machines; this one needs none", { skip: !outwardAddress() && "no network namespace of its own (unshare -n)" }, async () => {
  const outward = outwardAddress();
  const key = "kiosk-key-0123456789";
  const wide = await startServer({ panel, args: ["--bind", "0.0.0.0"], env: { GAUGEHOST_KEY: key } });
  try {
    const port = new URL(wide.url).port;
    const there = `http://${outward}:${port}`;
    const { stdout, stderr } = wide.output();
    // The key stands in the one line that gives the address to open, nowhere else.
    assert.equal(stdout.split(key).length - 1, 1, stdout);
    assert.match(stdout, new RegExp(`from other machines: ${there.replace(/\./g, "\\.")}/\\?key=${key}`));
    assert.ok(!stderr.includes(key), stderr);
    // This machine: no key.
    assert.equal((await status(`http://127.0.0.1:${port}/api/state`)).status, 200);
    // Another machine's address: refused without the key, or with another.
    for (const path of ["/", "/api/state", "/api/stream", "/api/screen.png", "/?key=kiosk-key-0123456788"])
      assert.equal((await status(there + path)).status, 403, path);
    // With it: a cookie for the whole server that stands in for it after.
    const first = await status(`${there}/api/state?key=${key}`);
    assert.equal(first.status, 200);
    assert.match(first.cookie, /Path=\/; HttpOnly; SameSite=Strict/);
    assert.ok(!first.cookie.includes(key), "the cookie holds no key");
    const cookie = first.cookie.split(";")[0];
    assert.equal((await status(`${there}/api/live`, { Cookie: cookie })).status, 200);
    assert.equal((await status(`${there}/api/state`, { Cookie: cookie.replace(/.$/, (c) => (c === "0" ? "1" : "0")) })).status, 403);
    // The tablets' addresses, with the key, go only to this machine's page.
    const devices = await (await fetch(`http://127.0.0.1:${port}/api/devices`)).json();
    assert.deepEqual(devices, { reachable: true, address: `${there}/`, key });
    for (const headers of [{ Cookie: cookie }, {}]) {
      const res = await fetch(`${there}/api/devices?key=${key}`, { headers });
      const body = await res.text();
      assert.equal(res.status, 403);
      assert.ok(!body.includes(key), body);
    }
    // This machine's page: each window's tablet link and QR code, with the key.
    const own = await browser.newPage();
    await own.goto(`http://127.0.0.1:${port}/`);
    await until("the tablets' links", async () => (await own.locator(".device-link").count()) > 0);
    assert.equal(await own.locator(".device-link").first().getAttribute("href"), `${there}/?window=00&key=${key}`);
    assert.equal(await own.locator(".device svg.qr").count(), await own.locator(".device-link").count());
    await own.locator(".device summary").first().click();
    await own.close();
    // A browser that opens the printed address: the page follows the panel
    // and the key leaves the address bar.
    const page = await browser.newPage();
    await page.goto(`${there}/?window=0&key=${key}`);
    await until("a frame", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
    assert.equal(new URL(page.url()).search, "?window=0");
    await page.reload();
    await until("a frame after reloading", () => page.evaluate(() => document.getElementById("screen").dataset.frame));
    await page.close();
  } finally {
    await wide.stop();
  }
});

test("bound to one address beyond this machine, a random key is made and printed", { skip: !outwardAddress() && "no network namespace of its own (unshare -n)" }, async () => {
  const outward = outwardAddress();
  const bound = await startServer({ panel, args: ["--bind", outward] });
  try {
    const { stdout } = bound.output();
    const m = /\?key=([A-Za-z0-9]+)/.exec(stdout);
    assert.ok(m && m[1].length >= 32, stdout);
    assert.equal(stdout.split(m[1]).length - 1, 1);
    const port = new URL(bound.url).port;
    assert.equal((await status(`http://${outward}:${port}/api/state`)).status, 403);
    assert.equal((await status(`http://${outward}:${port}/api/state?key=${m[1]}`)).status, 200);
  } finally {
    await bound.stop();
  }
});
