#!/usr/bin/env bash
# Builds everything: the two gauge modules and gaugehost.exe for 32-bit
# Windows, the native modules, host, art tool and tests; then renders the
# default panel to build/panel.png.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

echo "== 32-bit Windows build (build/win32)"
cmake --preset win32 >/dev/null
cmake --build --preset win32

echo "== native build (build/native)"
cmake --preset native >/dev/null
cmake --build --preset native

echo "== fuzz targets (build/fuzz, clang)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

echo "== rendering panels/tarvo/panel.cfg"
# The native host finds the .gau files in build/win32, beside build/native.
build/native/gaugehost render panels/tarvo/panel.cfg -o build/panel.png
echo "built: build/win32/Tarvo5.gau build/win32/tarvo1.gau build/win32/gaugehost.exe build/native/gaugehost"
