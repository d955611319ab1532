#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages that building and testing
# need, when any is missing; then unpacks the source that the build compiles
# itself (libdeflate for the 32-bit build) from Debian's source package into
# build/third_party (cmake/fetch-debian-source.sh).
# Each step does nothing when what it brings is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  googletest libbenchmark-dev
  libcairo2-dev libimagequant-dev libstb-dev
  libdeflate-dev
  fonts-dejavu-core fonts-dseg
  nlohmann-json3-dev dpkg-dev xz-utils
  zip unzip curl jq python3
  chromium
  clang libclang-rt-14-dev
  emscripten node-acorn binaryen libfmt-dev
)
# The browser tests run on Node.js with npm; a machine that has them from
# elsewhere keeps its own.
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

# One query for all of them: the usual case, everything there, costs one call.
installed=$(dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -c 'install ok installed' || true)
missing=()
if [ "$installed" -ne ${#packages[@]} ]; then
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
  else
    sudo=
  fi
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake/fetch-debian-source.sh libdeflate build/third_party/libdeflate
