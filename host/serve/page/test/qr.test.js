// The page's QR codes, read back by an independent decoder (jsQR) from the
// pixels the page would draw: a short text, an address with a key, and the
// longest address the page makes.
import { test } from "node:test";
import assert from "node:assert/strict";
import jsQR from "jsqr";
import { qrMatrix, qrSvg, kLongestVersion } from "../qr.js";
import { windowAddress, kLongestBase, kLongestKeyLength } from "../devices.js";

function read(text) {
  const dark = qrMatrix(text), scale = 4, quiet = 4, n = (dark.length + 2 * quiet) * scale;
  const pixels = new Uint8ClampedArray(n * n * 4).fill(255);
  for (let y = 0; y < n; y++)
    for (let x = 0; x < n; x++) {
      const r = Math.floor(y / scale) - quiet, c = Math.floor(x / scale) - quiet;
      if (dark[r]?.[c]) pixels.fill(0, (y * n + x) * 4, (y * n + x) * 4 + 3);
    }
  return { size: dark.length, code: jsQR(pixels, n, n, { inversionAttempts: "dontInvert" }) };
}

const longest = windowAddress({ reachable: true, address: kLongestBase, key: "k".repeat(kLongestKeyLength) }, "99");

test("each text reads back as it was, in the smallest version that holds it", () => {
  for (const [text, size] of [
    ["A", 21],
    ["http://192.168.1.20:8080/?window=02", 29],
    [windowAddress({ reachable: true, address: "http://192.168.1.20:8080/", key: "Zq3vX8pL2mN7rT4wK9bH6cJ1dF5gY0sA" }, "02"), 37],
    ["héllo, ünïcode", null],
    [longest, null],
    ["x".repeat(300), null],  // a version with version information (7 up)
  ]) {
    const { size: got, code } = read(text);
    assert.ok(code, `jsQR finds a code in ${JSON.stringify(text)}`);
    assert.equal(code.data, text);
    if (size !== null) assert.equal(got, size, `${JSON.stringify(text)} in ${(size - 17) / 4}`);
  }
  assert.ok(longest.length > 180, "the longest address is long");
});

test("a text longer than the largest version is refused clearly; the SVG has its quiet zone", () => {
  assert.throws(() => qrMatrix("x".repeat(700)), /at most 666 bytes/);
  assert.equal(kLongestVersion, 20);
  assert.match(qrSvg("A", 2), /width="58" height="58" viewBox="0 0 29 29"/);
});
