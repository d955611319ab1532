#!/usr/bin/env bash
# Builds everything users run: the two gauge modules and gaugehost.exe for
# 32-bit Windows, the optimised native host, modules and art tool, and the
# WebAssembly build (gaugehost.js for node, the page's program); then
# renders the default panel to build/panel.png and packages the release
# archives into build/dist. With nothing changed it only checks and takes
# about a second.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh

echo "== 32-bit Windows build (build/win32)"
scripts/configure.sh win32 build/win32
cmake --build --preset win32

echo "== native build (build/native)"
scripts/configure.sh native build/native
cmake --build --preset native

# The host's command line for node, the page's program and the modules as
# side modules (bitmaps and version come from build/win32's .gau files), and
# the static site made of them (build/web, docs/web.md).
echo "== WebAssembly build (build/wasm) and the site (build/web)"
scripts/configure.sh wasm build/wasm
cmake --build --preset wasm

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
# The release archives, made again when what they hold or the commit (whose
# time every entry carries) changed.
epoch="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)}"
stamp=build/dist/SHA256SUMS
stale=0
[ -f "$stamp" ] && [ "$(cat build/.dist-epoch 2>/dev/null)" = "$epoch" ] || stale=1
if [ $stale -eq 0 ] && [ -n "$(find build/win32/gaugehost.exe build/win32/*.gau build/native/gaugehost build/native/*.so \
    build/native/CMakeCache.txt build/web panels/tarvo docs/reference release CHANGELOG.md scripts/package.sh -newer "$stamp" -print -quit)" ]; then
  stale=1
fi
if [ $stale -eq 1 ]; then
  echo "== packaging build/dist"
  SOURCE_DATE_EPOCH="$epoch" scripts/package.sh build/win32 build/native build/dist build/web
  echo "$epoch" > build/.dist-epoch.tmp && mv build/.dist-epoch.tmp build/.dist-epoch
else
  echo "== build/dist is up to date"
fi
echo "built: build/win32/Tarvo5.gau build/win32/tarvo1.gau build/win32/gaugehost.exe build/native/gaugehost build/wasm/gaugehost.js build/web/ build/dist/"
