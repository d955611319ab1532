// The page's lint: ESLint's recommended rules and a few of the house, for
// its modules (in the browser) and their unit tests (in Node).
//   npx eslint .     (npm ci first; ctest runs it as page_lint)
import js from "@eslint/js";
import globals from "globals";

const house = { "no-unused-vars": ["error", { args: "none" }], eqeqeq: "error", "no-var": "error", "prefer-const": "error" };

// The forms of import and export that cmake/inline-page.cmake joins into the
// one page; anything else is said here rather than by the build.
const joined = "the page's joiner takes import { names } and import * as name, and export function, const or class";
const joinable = ["error",
  { selector: "ImportDefaultSpecifier, ExportDefaultDeclaration, ExportAllDeclaration", message: joined },
  { selector: "ExportNamedDeclaration:not([declaration])", message: joined },
  { selector: "ExportNamedDeclaration > VariableDeclaration[kind!='const']",
    message: "a module's state is an object it exports, not a binding that changes" },
  { selector: "ExportNamedDeclaration > VariableDeclaration > VariableDeclarator:not([id.type='Identifier'])", message: joined },
  { selector: "ExportNamedDeclaration > VariableDeclaration[declarations.length>1]", message: joined },
  { selector: "Program > * AwaitExpression:not(:function *)", message: "no await at the top of a module: each is joined as a function" },
];

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["**/*.js"],
    languageOptions: { ecmaVersion: 2022, sourceType: "module", globals: globals.browser },
    rules: { ...house, "no-restricted-syntax": joinable },
  },
  {
    files: ["test/**/*.js", "eslint.config.js"],
    languageOptions: { globals: globals.node },
    rules: { "no-restricted-syntax": "off" },
  },
];
