#!/usr/bin/env bash
# Builds everything users run: the two gauge modules and gaugehost.exe for
# 32-bit Windows, and the optimised native host, modules and art tool; then
# renders the default panel to build/panel.png. With nothing changed it only
# checks and takes about a second.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

echo "== 32-bit Windows build (build/win32)"
scripts/configure.sh win32 build/win32
cmake --build --preset win32

echo "== native build (build/native)"
scripts/configure.sh native build/native
cmake --build --preset native

# The native host finds the .gau files in build/win32, beside build/native.
# Rendered again only when the host, a module or the panel changed.
out=build/panel.png
stale=0
[ -f "$out" ] || stale=1
for input in build/native/gaugehost build/native/*.so build/win32/*.gau panels/tarvo/*; do
  [ "$input" -nt "$out" ] && stale=1
done
if [ $stale -eq 1 ]; then
  echo "== rendering panels/tarvo/panel.cfg"
  build/native/gaugehost render panels/tarvo/panel.cfg -o "$out"
else
  echo "== $out is up to date"
fi
echo "built: build/win32/Tarvo5.gau build/win32/tarvo1.gau build/win32/gaugehost.exe build/native/gaugehost"
