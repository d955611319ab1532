#!/usr/bin/env bash
# Makes the release archives from a 32-bit Windows and a native build tree:
#   scripts/package.sh WIN32_DIR NATIVE_DIR OUT_DIR [WEB_DIR]
# writes OUT_DIR/tarvo-VERSION-win32.zip, OUT_DIR/tarvo-VERSION-linux-x86_64.tar.gz
# and OUT_DIR/SHA256SUMS, each through a temporary file beside it; with
# WEB_DIR (the static site, build/web) also OUT_DIR/tarvo-VERSION-web.zip.
#
# The version is the trees' CMAKE_PROJECT_VERSION. Two runs on builds of the
# same sources give the same bytes: every entry has the time of the last
# commit ($SOURCE_DATE_EPOCH when set), fixed permissions and no owner, in
# sorted order; gzip writes no name or time.
set -euo pipefail
[ $# -eq 3 ] || [ $# -eq 4 ] || { echo "usage: scripts/package.sh WIN32_DIR NATIVE_DIR OUT_DIR [WEB_DIR]" >&2; exit 2; }
src="$(cd "$(dirname "$0")/.." && pwd)"
win32="$(cd "$1" && pwd)"
native="$(cd "$2" && pwd)"
mkdir -p "$3"
out="$(cd "$3" && pwd)"
web=""
if [ $# -eq 4 ]; then
  web="$(cd "$4" && pwd)"
  [ -f "$web/index.html" ] || { echo "package: $web/index.html is missing (./build.sh makes the site)" >&2; exit 1; }
fi

version_of() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"; }
version="$(version_of "$native")"
if [ -z "$version" ] || [ "$version" != "$(version_of "$win32")" ]; then
  echo "package: $win32 and $native are not configured from one version ('$(version_of "$win32")', '$version')" >&2
  exit 1
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$src" log -1 --format=%ct 2>/dev/null || stat -c %Y "$src/CMakeLists.txt")"
fi
export TZ=UTC LC_ALL=C
host="$native/gaugehost"
for f in "$win32/gaugehost.exe" "$win32/Tarvo5.gau" "$win32/tarvo1.gau" "$host" "$native/Tarvo5.so" "$native/tarvo1.so"; do
  [ -f "$f" ] || { echo "package: $f is missing (./build.sh builds it)" >&2; exit 1; }
done

zip_name="tarvo-$version-win32.zip"
web_name="tarvo-$version-web.zip"
tar_name="tarvo-$version-linux-x86_64.tar.gz"
tar_top="tarvo-$version-linux-x86_64"
stage="$(mktemp -d "$out/.stage.XXXXXX")"
trap 'rm -rf "$stage"' EXIT

# What both archives hold: the modules, the sample panel with the bitmaps its
# file= lines name, the documents, the reference and the fonts the host draws
# with. The host itself says which font files those are.
common="$stage/common"
mkdir -p "$common/Gauges" "$common/Panel" "$common/Tools/fonts"
cp "$win32/Tarvo5.gau" "$win32/tarvo1.gau" "$common/Gauges/"
panel="$src/panels/tarvo"
cp "$panel/panel.cfg" "$common/Panel/"
sed -n 's/^[[:space:]]*[Ff][Ii][Ll][Ee]\(_[0-9]*\)\{0,1\}[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*/\2/p' "$panel/panel.cfg" |
  tr -d '\r' | sort -u | while read -r bitmap; do cp "$panel/$bitmap" "$common/Panel/"; done
sed "s/@VERSION@/$version/g" "$src/release/README.txt" > "$common/README.txt"
cp "$src/CHANGELOG.md" "$common/CHANGELOG.txt"
cp -R "$src/docs/reference" "$common/Reference"
fonts="$("$host" --version | sed -n '/^fonts:/,$s/^  [^:]*: \(\/.*\)$/\1/p' | sort -u)"
[ -n "$fonts" ] || { echo "package: $host --version names no font files" >&2; exit 1; }
while read -r font; do
  cp "$font" "$common/Tools/fonts/"
  # The licence comes with the font: the copyright file of its Debian package.
  pkg="$(dpkg-query -S "$font" | sed -n '1s/:.*//p')"
  cp "/usr/share/doc/$pkg/copyright" "$common/Tools/fonts/$pkg-copyright.txt"
done <<< "$fonts"
{
  echo "gaugehost $version: the manual"
  echo
  "$host" --help
  for command in $("$host" --help | sed -n '/^commands:/,/^$/s/^  \([a-z]*\) .*/\1/p'); do
    echo
    echo "---------------------------------------------------------------------------"
    echo "gaugehost $command"
    echo
    "$host" "$command" --help
  done
} > "$common/Tools/gaugehost.txt"

# The Windows archive, laid out as a user installs it; its text files with
# CR LF line ends, as Windows editors expect.
win="$stage/win32"
cp -R "$common" "$win"
# The host without its symbols and debugging sections (a quarter of its
# size); the modules go as they are built. strip writes the time into the PE
# header unless told a time: 0, as the link left it.
SOURCE_DATE_EPOCH=0 i686-w64-mingw32-strip -o "$win/Tools/gaugehost.exe" "$win32/gaugehost.exe"
for text in "$win/README.txt" "$win/CHANGELOG.txt" "$win/Tools/gaugehost.txt" "$win"/Tools/fonts/*.txt; do
  sed 's/\r*$/\r/' "$text" > "$text.crlf" && mv "$text.crlf" "$text"
done

# The Linux archive, in a folder of its own: the native host with the native
# builds of the modules beside it, the .gau files for their bitmaps.
lin="$stage/linux/$tar_top"
mkdir -p "$stage/linux"
cp -R "$common" "$lin"
strip -o "$lin/Tools/gaugehost" "$host"
cp "$native/Tarvo5.so" "$native/tarvo1.so" "$lin/Tools/"

normalise() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  for program in "$1"/Tools/gaugehost "$1"/Tools/gaugehost.exe "$1"/Tools/*.so; do
    [ -f "$program" ] && chmod 755 "$program"
  done
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}
normalise "$win"
normalise "$lin"

# The two archives side by side, each at a fast level (level 9 took six
# times as long for archives 6 % smaller). zip: no extra fields (owner, Unix times), no
# folder entries, names sorted.
(cd "$win" && find . -type f | sed 's|^\./||' | sort | zip -X -D -q -3 "$stage/$zip_name" -@) &
zipping=$!
(cd "$stage/linux" && tar --sort=name --format=gnu --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
  --numeric-owner -cf - "$tar_top") | gzip -3 -n > "$stage/$tar_name" &
tarring=$!
zip_status=0; tar_status=0
wait "$zipping" || zip_status=$?
wait "$tarring" || tar_status=$?
[ $zip_status -eq 0 ] && [ $tar_status -eq 0 ] || { echo "package: zip or tar failed" >&2; exit 1; }
made_names=("$zip_name" "$tar_name")
# The site, in a folder of its own: unpacked, it is served as it is.
if [ -n "$web" ]; then
  mkdir -p "$stage/web"
  cp -R "$web" "$stage/web/tarvo-$version-web"
  normalise "$stage/web/tarvo-$version-web"
  (cd "$stage/web" && find . -type f | sed 's|^\./||' | sort | zip -X -D -q -9 "$stage/$web_name" -@) ||
    { echo "package: zip failed" >&2; exit 1; }
  made_names+=("$web_name")
fi
(cd "$stage" && sha256sum "${made_names[@]}") > "$stage/SHA256SUMS"

# Archives of another version are left from an older build: they go.
for old in "$out"/tarvo-*-win32.zip "$out"/tarvo-*-linux-x86_64.tar.gz "$out"/tarvo-*-web.zip; do
  [ -f "$old" ] || continue
  case "$(basename "$old")" in "$zip_name" | "$tar_name") ;; "$web_name") [ -n "$web" ] || rm -f "$old" ;; *) rm -f "$old" ;; esac
done
# The stage lies beside the targets: each is put in place by one rename.
for made in "${made_names[@]}" SHA256SUMS; do
  mv -f "$stage/$made" "$out/$made"
done
echo "packaged $version: $out/$zip_name ($(stat -c %s "$out/$zip_name") bytes)," \
  "$out/$tar_name ($(stat -c %s "$out/$tar_name") bytes),${web:+ $out/$web_name ($(stat -c %s "$out/$web_name") bytes),}" \
  "$out/SHA256SUMS"
