#!/usr/bin/env bash
# Unpacks the source of a Debian package that the build compiles itself into
# DEST (build/third_party/PACKAGE): code that the 32-bit Windows build needs
# and that Debian ships only as Linux libraries, or in a split form the build
# cannot use. The source comes through apt-get source (with a source list of
# its own under DEST, so the machine's apt setup is left alone); Debian's
# patches are applied, and the upstream tarball must have the checksum of
# its row below.
#   fetch-debian-source.sh PACKAGE DEST
set -euo pipefail

# package      version  upstream tarball                       sha256 of the tarball
reviewed="
cpp-httplib    0.11.4   cpp-httplib_0.11.4+ds.orig.tar.xz      8b1a5df569003b6a4f24c68489bbda5c64aec94697bdc9ebba5d79408b2ae7eb
libdeflate     1.14     libdeflate_1.14.orig.tar.gz            89e7df898c37c3427b0f39aadcf733731321a278771d20fc553f92da8d4808ac
"

package="$1"
row=$(printf '%s\n' "$reviewed" | awk -v p="$package" '$1 == p')
if [ -z "$row" ]; then
  echo "fetch-debian-source: no reviewed source for '$package' (see the table in $0)" >&2
  exit 2
fi
read -r _ version orig orig_sha256 <<<"$row"
dest="$(mkdir -p "$2" && cd "$2" && pwd)"
stamp="$dest/.from"

if [ -f "$stamp" ] && grep -qx "$orig_sha256" "$stamp"; then
  exit 0
fi

echo "== fetching $package $version (Debian source package) into $dest"
work="$dest.apt"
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
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "$package")

got=$(sha256sum "$work/download/$orig" 2>/dev/null | cut -d' ' -f1 || true)
if [ "$got" != "$orig_sha256" ]; then
  echo "fetch-debian-source: $orig does not have the expected checksum" >&2
  echo "  expected $orig_sha256" >&2
  echo "  got      ${got:-(no such file: Debian now has another upstream version)}" >&2
  echo "  the build stops here; check the new version before changing the checksum in $0" >&2
  rm -rf "$work"
  exit 1
fi

dsc=$(ls "$work/download/${package}_${version}"*-*.dsc | head -n 1)
dpkg-source -x "$dsc" "$work/source" >"$work/unpack.log" 2>&1 || { cat "$work/unpack.log" >&2; exit 1; }
rm -rf "$work/source/debian"
# The tree replaces what was there in one step: a half-unpacked source never
# stands at DEST.
rm -rf "$dest.old"
mv "$dest" "$dest.old"
mv "$work/source" "$dest"
{ echo "$orig_sha256"; basename "$dsc"; } > "$stamp"
rm -rf "$work" "$dest.old"
echo "$package: $dest ($(basename "$dsc"))"
