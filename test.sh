#!/usr/bin/env bash
# Runs the whole suite: builds what is missing, then the tests of the native
# build under AddressSanitizer and UndefinedBehaviorSanitizer (build/native-asan,
# a tree of its own beside the optimised build/native that users run), of the
# 32-bit build, whose programs run under Wine against the real .gau files, and
# a short run of each fuzz target, and of the WebAssembly build, whose command
# line runs under node against the same goldens and transcripts (beside the
# native and Wine runs); the native tests include the live
# preview's, in headless Chromium, and the release archives' (each run from
# its own unpacked copy, and built a second time to compare).
#
#   ./test.sh           the whole suite, as CI runs it
#   ./test.sh --quick   only the native-asan tree, built, and its tests
#                       labelled quick (seconds each; no Wine, browser,
#                       release, fuzz or WebAssembly)
set -euo pipefail
cd "$(dirname "$0")"

case "${1:-}" in
  "") ;;
  --quick)
    # The native tests load the modules' .gau files from build/win32.
    [ -f build/win32/Tarvo5.gau ] || ./build.sh
    scripts/configure.sh native-asan build/native-asan
    cmake --build --preset native-asan
    # The fake simulator's quick test runs the client that its lock pins.
    [ -d tests/simfake/node_modules/node-simconnect ] || (cd tests/simfake && npm ci --no-audit --no-fund)
    exec ctest --preset native-asan -j "$(nproc 2>/dev/null || echo 2)" -L quick ;;
  -h | --help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  *) echo "test.sh: unknown option '$1' (./test.sh --help)" >&2; exit 2 ;;
esac

# What users run, as ./build.sh makes it: the 32-bit tree, the optimised
# native tree and the release archives, which the release tests check.
./build.sh

scripts/configure.sh native-asan build/native-asan
cmake --build --preset native-asan
scripts/configure.sh fuzz build/fuzz
cmake --build --preset fuzz

# The tools of the page (its linter), of the browser tests (playwright-core
# and their linter) and the client the fake simulator is tested with
# (node-simconnect), each package as its package-lock.json pins it; installed
# again only when the lock changed (no browser of their own: the tests drive
# Debian's chromium).
for package in host/serve/page:eslint tests/browser:playwright-core tests/simfake:node-simconnect; do
  dir=${package%%:*} tool=${package#*:}
  if [ ! -d "$dir/node_modules/$tool" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "== npm ci in $dir"
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
  fi
done

# One Wine prefix for the 32-bit tree, and one wineserver kept alive for the
# whole run, so Wine starts once rather than once per program.
export WINEPREFIX="$PWD/build/win32/.wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== creating the Wine prefix (first run only)"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
# A server may linger from an earlier run; a persistent one is then started
# by the next program instead.
wineserver -p 2>/dev/null || true
# Start Wine's own services now, outside the test runner: started by a test
# they would hold its output pipe open for as long as the server lives.
wine cmd /c exit >/dev/null 2>&1 || true
trap 'wineserver -k 2>/dev/null || true' EXIT

# The four suites run side by side, each with its tests side by side; each
# suite's output is kept and shown whole once all have ended.
jobs=$(nproc 2>/dev/null || echo 2)
logs=build/test-logs
mkdir -p "$logs"
run_suite() {  # preset, title
  if ctest --preset "$1" -j "$jobs" >"$logs/$1.log" 2>&1; then echo 0 >"$logs/$1.status"; else echo 1 >"$logs/$1.status"; fi
}
suites=("win32:tests of the 32-bit build, under Wine"
        "native-asan:tests of the native build, under the sanitizers"
        "fuzz:short runs of the fuzz targets (seconds each)"
        "wasm:tests of the WebAssembly build, under node")
pids=()
for suite in "${suites[@]}"; do
  run_suite "${suite%%:*}" &
  pids+=($!)
done
wait "${pids[@]}" || true
status=0
for suite in "${suites[@]}"; do
  preset="${suite%%:*}"
  echo "== ${suite#*:}"
  cat "$logs/$preset.log"
  [ "$(cat "$logs/$preset.status" 2>/dev/null || echo 1)" = 0 ] || status=1
done
exit $status
