#!/usr/bin/env bash
# Configures a preset's build tree when it has none yet, or when the presets
# changed since; otherwise does nothing (the build itself re-runs CMake when a
# CMakeLists.txt changes).
#   scripts/configure.sh PRESET BUILD_DIR
set -euo pipefail
preset="$1"; dir="$2"
if [ ! -f "$dir/build.ninja" ] || [ CMakePresets.json -nt "$dir/CMakeCache.txt" ]; then
  cmake --preset "$preset" >/dev/null
fi
