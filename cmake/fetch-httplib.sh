#!/usr/bin/env bash
# Unpacks cpp-httplib's full single header from Debian's source package into
# DEST (build/third_party/cpp-httplib): Debian's binary package ships only the
# split header and a Linux library, which the 32-bit Windows build cannot use.
# The source comes through apt-get source (with a source list of its own under
# DEST, so the machine's apt setup is left alone); Debian's patches are
# applied, and the upstream tarball must have the checksum below.
#   fetch-httplib.sh DEST
set -euo pipefail

dest="$(mkdir -p "$1" && cd "$1" && pwd)"
version="0.11.4"
orig="cpp-httplib_${version}+ds.orig.tar.xz"
orig_sha256="8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb"
stamp="$dest/httplib.h.from"

if [ -f "$dest/httplib.h" ] && [ -f "$stamp" ] && grep -qx "$orig_sha256" "$stamp"; then
  exit 0
fi

echo "== fetching cpp-httplib $version (Debian source package) into $dest"
work="$dest/apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
cat > "$work/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=$work/none"
  -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache"
  -o "APT::Sandbox::User=$(id -un)" -qq
)
apt-get "${apt_options[@]}" update
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "cpp-httplib")

got=$(sha256sum "$work/download/$orig" 2>/dev/null | cut -d' ' -f1 || true)
if [ "$got" != "$orig_sha256" ]; then
  echo "fetch-httplib: $orig does not have the expected checksum" >&2
  echo "  expected $orig_sha256" >&2
  echo "  got      ${got:-(no such file: Debian now has another upstream version)}" >&2
  echo "  the build stops here; check the new version before changing the checksum in $0" >&2
  rm -rf "$work"
  exit 1
fi

dsc=$(ls "$work/download"/cpp-httplib_${version}+ds-*.dsc | head -n 1)
rm -rf "$work/source"
dpkg-source -x "$dsc" "$work/source" >"$work/unpack.log" 2>&1 || { cat "$work/unpack.log" >&2; exit 1; }
cp "$work/source/httplib.h" "$dest/httplib.h.new"
cp "$work/source/LICENSE" "$dest/LICENSE"
mv "$dest/httplib.h.new" "$dest/httplib.h"
{ echo "$orig_sha256"; basename "$dsc"; } > "$stamp"
rm -rf "$work"
echo "cpp-httplib: $dest/httplib.h ($(basename "$dsc"))"
