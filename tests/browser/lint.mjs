// Lints these tests, the fake simulator's (tests/simfake) and the benchmarks of the server (bench/*.mjs) with
// ESLint's recommended rules, as package-lock.json pins them (the page has
// its own lint: host/serve/page/eslint.config.js):
//   node lint.mjs        (from any folder; exit 1 on a finding)
import path from "node:path";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import js from "@eslint/js";
import globals from "globals";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");

const eslint = new ESLint({
  cwd: root,
  overrideConfigFile: true,
  overrideConfig: [
    js.configs.recommended,
    {
      files: ["tests/browser/**/*.mjs", "tests/simfake/*.mjs", "bench/**/*.mjs"],
      languageOptions: { ecmaVersion: 2022, sourceType: "module", globals: { ...globals.node, ...globals.browser } },
      rules: { "no-unused-vars": ["error", { args: "none" }], eqeqeq: "error", "no-var": "error" },
    },
  ],
});

const results = await eslint.lintFiles(["tests/browser/*.mjs", "tests/simfake/*.mjs", "bench/*.mjs"]);
const formatter = await eslint.loadFormatter("stylish");
const text = await formatter.format(results);
if (text) console.log(text);
const problems = results.reduce((n, r) => n + r.errorCount + r.warningCount, 0);
console.log(`lint: ${results.length} files, ${problems} problems`);
process.exit(problems ? 1 : 0);
