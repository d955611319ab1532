// Each gauge module's side module exports the two records and its start
// alone, and calls only the C library functions that the main modules keep
// for it (TARVO_WASM_MODULE_IMPORTS in cmake/wasm-programs.cmake).
//   node check-side-modules.mjs "memset;snprintf" Tarvo5.wasm tarvo1.wasm
import { readFileSync } from "node:fs";
import { basename } from "node:path";

const [allowedList, ...files] = process.argv.slice(2);
const allowed = new Set(allowedList.split(/[;,]/).filter(Boolean));
const kExports = ["ImportTable", "Linkage", "__wasm_call_ctors"];
let failed = false;
const fail = (file, what) => {
  console.log(`${basename(file)}: ${what}`);
  failed = true;
};

for (const file of files) {
  const module = new WebAssembly.Module(readFileSync(file));
  if (WebAssembly.Module.customSections(module, "dylink.0").length !== 1) fail(file, "not a side module (no dylink.0 section)");
  const exports = WebAssembly.Module.exports(module).map((e) => e.name).sort();
  if (JSON.stringify(exports) !== JSON.stringify([...kExports].sort()))
    fail(file, `exports ${exports.join(", ")}; only ${kExports.join(", ")} should be`);
  for (const e of WebAssembly.Module.exports(module))
    if ((e.name === "ImportTable" || e.name === "Linkage") && e.kind !== "global") fail(file, `${e.name} is a ${e.kind}, not a record`);
  const calls = WebAssembly.Module.imports(module).filter((i) => i.kind === "function").map((i) => i.name);
  for (const name of calls)
    if (!allowed.has(name)) fail(file, `calls ${name}, which the main modules do not keep (add it to TARVO_WASM_MODULE_IMPORTS)`);
  const other = WebAssembly.Module.imports(module).filter((i) => i.module !== "env");
  for (const i of other) fail(file, `imports ${i.module}.${i.name}: a symbol of another module, resolved through the loader's table`);
  if (!failed) console.log(`${basename(file)}: exports ${exports.join(", ")}; calls ${calls.join(", ") || "nothing"}`);
}
process.exit(failed ? 1 : 0);
