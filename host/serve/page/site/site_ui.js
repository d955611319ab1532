// What the site adds to the page: which panel it opens (the site's own, one
// gauge alone for the reference's cards with ?gauge=Module!Gauge, or a
// person's own folder, picked or dropped on the page), and the downloads
// that the server would have written or served: Save gives the panel.cfg as
// saved, the recording link its file.
import { program, openPanel, writeFile, readFile, call, callText } from "./program.js";
import { siteLoop, restartStreams } from "./site_transport.js";

const params = new URLSearchParams(location.search);

function download(bytes, name, type) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type }));
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

function baseName(path) {
  return path.slice(path.lastIndexOf("/") + 1);
}

function gaugeDirs() {
  return ["/" + program.list.gauges];
}

// One gauge alone, in a window of its own size. Only a name the site's
// modules have is written into the panel file (the catalog's own spelling).
function openGaugeAlone(name) {
  const gauges = JSON.parse(callText("GET", "/api/gauges").text).gauges || [];
  const g = gauges.find((x) => x.name.toLowerCase() === name.toLowerCase());
  if (!g) throw new Error(`the site has no gauge ${name}`);
  const [w, h] = g.native[0] > 0 ? g.native : g.size;
  const text = "[Window Titles]\nwindow00=" + g.name + "\n\n[Window00]\n" +
    `size_mm=${w},${h}\nposition=0\nvisible=1\nident=10000\nBackground_color=38,40,44\n` +
    `gauge00=${g.name}, 0, 0, ${w}, ${h}\n`;
  const path = program.siteRoot + "/alone/panel.cfg";
  writeFile(path, new TextEncoder().encode(text));
  openPanel(path, gaugeDirs());
  document.body.dataset.gauge = g.name;
}

let folders = 0;

// A person's folder: its files (from the picker or a drop) into the
// program's files, and its panel.cfg opened (the shallowest one).
async function openFolder(files) {
  await program.ready;
  const root = `/folders/${++folders}`;
  let panel = null, depth = Infinity;
  for (const { path, file } of files) {
    const clean = path.split("/").filter((p) => p && p !== "." && p !== "..").join("/");
    if (!clean) continue;
    writeFile(root + "/" + clean, new Uint8Array(await file.arrayBuffer()));
    const d = clean.split("/").length;
    if (baseName(clean).toLowerCase() === "panel.cfg" && d < depth) {
      panel = clean;
      depth = d;
    }
  }
  if (!panel) throw new Error("the folder holds no panel.cfg");
  openPanel(root + "/" + panel, gaugeDirs());
  siteLoop.generationBase += 1000000;
  restartStreams();
  document.body.dataset.folder = panel;
}

function tellProblem(e) {
  const box = document.getElementById("last-actions");
  if (box) box.textContent = "error: " + e.message;
}

// The files of a drop, with their paths inside the folder dropped.
async function droppedFiles(items) {
  const out = [];
  const walk = async (entry, prefix) => {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      out.push({ path: prefix + entry.name, file });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) break;
        for (const e of batch) await walk(e, prefix + entry.name + "/");
      }
    }
  };
  const entries = [...items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
  for (const e of entries) await walk(e, "");
  return out;
}

function addControls() {
  const tools = document.getElementById("tools");
  const label = document.createElement("label");
  label.className = "site-open";
  label.title = "open a panel folder of your own (its panel.cfg, bitmaps and .gau files); nothing leaves this page";
  label.innerHTML = '<input type="file" id="site-folder" webkitdirectory multiple hidden><span>open folder…</span>';
  tools.prepend(label);
  const input = label.querySelector("input");
  input.addEventListener("change", () => {
    const files = [...input.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }));
    openFolder(files).catch(tellProblem);
    input.value = "";
  });
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", (e) => {
    if (!e.dataTransfer || !e.dataTransfer.items.length) return;
    e.preventDefault();
    droppedFiles(e.dataTransfer.items).then(openFolder).catch(tellProblem);
  });
  // The page's links into the API (the recording) are the program's answers.
  document.addEventListener("click", (e) => {
    const a = e.target.closest && e.target.closest("a[href^='/api/']");
    if (!a) return;
    e.preventDefault();
    const answer = call("GET", a.getAttribute("href"));
    if (answer.status === 200) download(answer.bytes.slice(), a.getAttribute("download") || "download", answer.type);
  });
}

// Save writes the panel file in the program's files (with its .bak), as the
// server writes it; the file as written is what the person downloads.
siteLoop.afterSave = () => download(readFile(program.panel), baseName(program.panel), "text/plain");

export const opened = program.loaded.then((list) => {
  openPanel("/" + list.panel, gaugeDirs());
  if (params.has("gauge")) {
    // A gauge the site does not have leaves the site's panel, and says so.
    try {
      openGaugeAlone(params.get("gauge"));
    } catch (e) {
      setTimeout(() => tellProblem(e), 0);
    }
  }
  return list;
});
program.ready = opened;
addControls();
