#!/bin/sh
# Accepts the current renders as the golden images: writes each entry's PNG
# to build/golden for review, prints old and new hashes, and stores the new
# hashes in golden.list. Run after a deliberate change to the art or the host's
# drawing, look at the PNGs, then commit golden.list.
#   tests/golden/refresh.sh [NATIVE_GAUGEHOST [GAUGE_DIR]]
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
native="${1:-$root/build/native/gaugehost}"
gauges="${2:-$root/build/win32}"
mkdir -p "$root/build/golden"
"$native" golden "$here/golden.list" --gauges "$gauges" --out "$root/build/golden" --diff "$root/build/golden" --accept
echo "PNGs for review: $root/build/golden"
