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
cd "$here" && node --test api.test.mjs hostile.test.mjs preview.test.mjs stream.test.mjs real-panels.test.mjs record.test.mjs tablet.test.mjs edit-api.test.mjs editor.test.mjs editor-trial.test.mjs layout.test.mjs wine.test.mjs
status=$?
# The access key's tests need an address beyond loopback: a network of their
# own (a namespace with an address on its loopback and a route out through
# it), never the machine's; where none can be made they skip.
address=10.200.0.1
if unshare -n true 2>/dev/null; then
  unshare -n sh -c "ip link set lo up && ip addr add $address/24 dev lo && ip route add default dev lo src $address &&
                    TARVO_OWN_NETWORK_ADDRESS=$address exec node --test access-key.test.mjs" || status=1
else
  node --test access-key.test.mjs || status=1
fi
exit $status
