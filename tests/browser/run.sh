#!/bin/sh
# Runs the browser tests of gaugehost serve with Node's test runner:
#   run.sh NATIVE_GAUGEHOST WIN32_DIR
# playwright-core comes from tests/browser/node_modules (./test.sh runs
# npm ci there); the browser is Debian's chromium.
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "tests/browser/node_modules is missing: ./test.sh installs it (npm ci in tests/browser)"
  exit 1
fi
export TARVO_GAUGEHOST="$1" TARVO_WIN32_DIR="$2" TARVO_SOURCE_DIR="$(cd "$here/../.." && pwd)"
cd "$here" && exec node --test api.test.mjs hostile.test.mjs preview.test.mjs stream.test.mjs real-panels.test.mjs record.test.mjs edit-api.test.mjs editor.test.mjs layout.test.mjs wine.test.mjs
