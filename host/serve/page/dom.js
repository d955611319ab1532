// The page's small helpers for its document: an element by id, an element
// made with its attributes (HTML, or SVG by an "svg:" prefix), text written
// only when it changes, and a request whose failure the side panel says.
import { api } from "./transport.js";

const SVG = "http://www.w3.org/2000/svg";

export const $ = (id) => document.getElementById(id);

// el("div", { class: "row" }, "text"), el("svg:rect", { x: 1 }): attributes
// as given (true: present, false or null: left out), then the text or the
// children.
export function el(name, attrs = {}, ...content) {
  const e = name.startsWith("svg:") ? document.createElementNS(SVG, name.slice(4)) : document.createElement(name);
  for (const [k, v] of Object.entries(attrs)) {
    if (v === false || v === null || v === undefined) continue;
    e.setAttribute(k, v === true ? "" : v);
  }
  for (const c of content) {
    if (c === null || c === undefined) continue;
    if (typeof c === "object") e.appendChild(c);
    else e.appendChild(document.createTextNode(String(c)));
  }
  return e;
}

// Text and attributes are written only when they change: each write makes the
// browser lay the side panel out again, each time it is shown.
export function setText(node, text) {
  if (node.textContent !== text) node.textContent = text;
}

export function escapeHtml(s) {
  return String(s).replace(/[&<>"']/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" })[c]);
}

// What the last action did, or why it failed, under the run controls.
export function tell(text) {
  $("last-actions").textContent = text;
}

// A POST whose answer the page does not wait for: a failure is told.
export function post(path, body) {
  return api(path, body).catch((e) => { tell("error: " + e.message); });
}
