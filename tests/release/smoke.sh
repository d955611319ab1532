#!/bin/bash
# The release archives as a user gets them, each unpacked into an empty
# folder and run from there alone: the zip under Wine in a fresh prefix that
# reaches nothing but that folder (drive Z:, the whole file system, is
# removed; the folder is drive D:), the tarball natively. From each:
#   gaugehost --version   the project's version, the two modules of Gauges/
#                         with theirs, the fonts of Tools/fonts
#   inspect               both modules, their version resources; README.txt
#                         names their gauges in their tables' order
#   render Panel/panel.cfg  the golden default panel, pixel for pixel
#   lint --strict Panel/panel.cfg  nothing found
#   serve                 answers /api/state with the panel's gauges
# and of the archives themselves: their names and the changelog's top entry
# carry the version, SHA256SUMS holds, the programs and modules import only
# what every Windows has, and no binary holds a path of the build.
#   smoke.sh DIST_DIR VERSION GOLDEN_LIST SOURCE_DIR WORK_DIR
set -u
dist="$1"; version="$2"; golden_list="$3"; source_dir="$4"; work="$5"
zip="$dist/tarvo-$version-win32.zip"
tarball="$dist/tarvo-$version-linux-x86_64.tar.gz"
status=0
ok() { echo "ok   $*"; }
fail() { echo "FAIL $*"; status=1; }
check() {  # check DESCRIPTION COMMAND...: ok when the command succeeds
  local what="$1"; shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

for archive in "$zip" "$tarball"; do
  [ -f "$archive" ] || { fail "$archive is missing (./build.sh writes $dist)"; exit 1; }
done
check "SHA256SUMS holds for both archives" sh -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS"

rm -rf "$work"
mkdir -p "$work/drive/tarvo" "$work/drive/out" "$work/native" "$work/native-out"
unzip -q "$zip" -d "$work/drive/tarvo" || fail "unzip $zip"
tar -xzf "$tarball" -C "$work/native" || fail "tar -xzf $tarball"
win="$work/drive/tarvo"
lin="$work/native/tarvo-$version-linux-x86_64"
[ -d "$lin" ] || fail "the tarball holds no folder tarvo-$version-linux-x86_64"

golden_hash="$(awk '$1 == "default" { print $2 }' "$golden_list")"
[ -n "$golden_hash" ] || fail "no entry 'default' in $golden_list"

# Archive documents and binaries, the same checks for both.
check_documents() {  # check_documents LABEL DIR
  local label="$1" dir="$2"
  local top
  top="$(sed -n 's/\r$//; s/^## //p' "$dir/CHANGELOG.txt" | head -1)"
  [ "$top" = "$version" ] && ok "$label: CHANGELOG.txt's top entry is $version" ||
    fail "$label: CHANGELOG.txt's top entry is '$top', the project's version is $version"
  grep -q "^Tarvo $version"$'\r'"\{0,1\}$" "$dir/README.txt" && ok "$label: README.txt is of $version" ||
    fail "$label: README.txt does not begin with 'Tarvo $version'"
  for file in Gauges/Tarvo5.gau Gauges/tarvo1.gau Panel/panel.cfg Reference/README.md Tools/gaugehost.txt \
    Tools/fonts/fonts-dseg-copyright.txt Tools/fonts/fonts-dejavu-core-copyright.txt; do
    [ -f "$dir/$file" ] || fail "$label: $file is missing"
  done
  # Every bitmap the panel names travels with it.
  sed -n 's/\r$//; s/^[[:space:]]*[Ff][Ii][Ll][Ee]\(_[0-9]*\)\{0,1\}[[:space:]]*=[[:space:]]*\([^[:space:]]*\).*/\2/p' \
    "$dir/Panel/panel.cfg" | while read -r bitmap; do
    [ -f "$dir/Panel/$bitmap" ] || echo "$bitmap"
  done > "$work/$label-missing-bitmaps.txt"
  [ -s "$work/$label-missing-bitmaps.txt" ] && fail "$label: Panel/ lacks $(tr '\n' ' ' < "$work/$label-missing-bitmaps.txt")" ||
    ok "$label: Panel/ holds the bitmaps panel.cfg names"
  # Every file and folder that README.txt lists under "What is in this folder"
  # (the tarball has its programs without .exe, as README.txt says).
  tr -d '\r' < "$dir/README.txt" | awk '/^What is in this folder/ { on = 1; next } on && /^[A-Z]/ { exit }
    on && /^  [^ ]/ { print $1 }' | tr '\\' '/' | while read -r listed; do
    found="$dir/$listed"
    [ "$label" = tarball ] && found="$dir/${listed%.exe}"
    [ -e "$found" ] || echo "$listed"
  done > "$work/$label-missing-listed.txt"
  [ -s "$work/$label-missing-listed.txt" ] && fail "$label: README.txt lists $(tr '\n' ' ' < "$work/$label-missing-listed.txt")that are not there" ||
    ok "$label: what README.txt lists is there"
  cmp -s "$dir/Panel/panel.cfg" "$source_dir/panels/tarvo/panel.cfg" && ok "$label: Panel/panel.cfg is panels/tarvo/panel.cfg" ||
    fail "$label: Panel/panel.cfg differs from panels/tarvo/panel.cfg"
}
check_documents zip "$win"
check_documents tarball "$lin"

# No path of the build in what is built: the sources' folder (the build trees
# lie inside it) appears in no binary of either archive.
leaks=0
for binary in "$win/Tools/gaugehost.exe" "$win/Gauges/"*.gau "$lin/Tools/gaugehost" "$lin/Tools/"*.so; do
  if strings -a "$binary" | grep -F -q "$source_dir"; then
    fail "${binary#$work/}: holds the build's path $source_dir"; leaks=1
  fi
done
[ $leaks -eq 0 ] && ok "no binary holds the build's path $source_dir"

# What a Windows machine with nothing installed has: the system's own DLLs.
system_dlls="kernel32.dll msvcrt.dll user32.dll gdi32.dll advapi32.dll shell32.dll ws2_32.dll"
for binary in "$win/Tools/gaugehost.exe" "$win/Gauges/"*.gau; do
  imports="$(i686-w64-mingw32-objdump -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')"
  [ -n "$imports" ] || fail "${binary#$win/}: objdump lists no imports"
  for dll in $imports; do
    case " $system_dlls " in *" $dll "*) ;; *) fail "${binary#$win/}: imports $dll, which Windows does not have" ;; esac
  done
  stamp="$(i686-w64-mingw32-objdump -p "$binary" | sed -n 's/^Time\/Date[[:space:]]*//p')"
  case "$stamp" in *1970*) ;; *) fail "${binary#$win/}: the PE header holds a link time ($stamp)" ;; esac
done
ok "gaugehost.exe and the modules import only $system_dlls, and hold no link time"

# The same commands for both hosts: run_checks LABEL DIR OUT OUT_AS_HOST PATH_PREFIX COMMAND...
# OUT_AS_HOST is the output folder, PATH_PREFIX the unpacked folder as the host
# names them, '/' between parts.
run_checks() {
  local label="$1" dir="$2" out="$3" out_as_host="$4" prefix="$5"; shift 5
  local host=("$@")
  (cd "$dir" && "${host[@]}" --version) > "$out/version.txt" 2>&1 || fail "$label: --version failed"
  tr '\\' '/' < "$out/version.txt" | tr -d '\r' > "$out/version-slashes.txt"
  {
    echo "gaugehost $version"
    echo "modules:"
    echo "  Tarvo5.gau $version  $prefix/Gauges/Tarvo5.gau"
    echo "  tarvo1.gau $version  $prefix/Gauges/tarvo1.gau"
    echo "fonts:"
    echo "  DSEG7 Classic: $prefix/Tools/fonts/DSEG7Classic-Regular.ttf"
    echo "  DejaVu Sans: $prefix/Tools/fonts/DejaVuSans.ttf"
  } > "$out/version-expected.txt"
  if cmp -s "$out/version-expected.txt" "$out/version-slashes.txt"; then
    ok "$label: --version names $version, the modules of Gauges/ and the fonts of Tools/fonts"
  else
    fail "$label: --version:"; diff "$out/version-expected.txt" "$out/version-slashes.txt"
  fi

  (cd "$dir" && "${host[@]}" inspect Gauges/Tarvo5.gau) > "$out/inspect.txt" 2>&1 &&
    grep -q "SWToggle" "$out/inspect.txt" && ok "$label: inspect Gauges/Tarvo5.gau" ||
    { fail "$label: inspect Gauges/Tarvo5.gau:"; head -20 "$out/inspect.txt"; }
  # "  Module: name, name," and the lines that go on with it, as one line each.
  tr -d '\r' < "$dir/README.txt" | awk '
    /^The gauge names, as panel files spell them:/ { on = 1; next }
    on && /^[[:space:]]*$/ { if (line != "") exit; next }
    on { sub(/^[[:space:]]+/, ""); if ($0 ~ /^[A-Za-z0-9_]+:/) { if (line != "") print line; line = $0 } else line = line " " $0 }
    END { if (line != "") print line }' > "$out/readme-names.txt"
  : > "$out/module-names.txt"
  for module in Tarvo5 tarvo1; do
    (cd "$dir" && "${host[@]}" inspect "Gauges/$module.gau" --json) > "$out/$module.json" 2>&1 ||
      fail "$label: inspect Gauges/$module.gau --json"
    tr -d '\r' < "$out/$module.json" > "$out/$module.lf.json"
    for key in FileVersion ProductVersion; do
      grep -q "\"$key\": \"$version\"" "$out/$module.lf.json" ||
        fail "$label: $module.gau's $key is not $version"
    done
    grep -q "\"file_version\": \"$version.0\"" "$out/$module.lf.json" ||
      fail "$label: $module.gau's FILEVERSION is not $version.0"
    sed -n 's/^  "gauge_table": \[\(.*\)\],$/\1/p' "$out/$module.lf.json" | tr -d '"' | sed "s/^/$module: /" >> "$out/module-names.txt"
  done
  if cmp -s "$out/module-names.txt" "$out/readme-names.txt"; then
    ok "$label: README.txt names each module's gauges in table order"
  else
    fail "$label: README.txt's gauge names differ from the modules' tables:"
    diff "$out/module-names.txt" "$out/readme-names.txt"
  fi

  (cd "$dir" && "${host[@]}" render Panel/panel.cfg -o "$out_as_host/panel.png") > "$out/render.txt" 2>&1 ||
    fail "$label: render Panel/panel.cfg failed"
  if grep -q "pixel_hash $golden_hash" "$out/render.txt"; then
    ok "$label: render Panel/panel.cfg is the golden default panel ($golden_hash)"
  else
    fail "$label: render Panel/panel.cfg is not the golden default panel ($golden_hash):"; cat "$out/render.txt"
  fi

  (cd "$dir" && "${host[@]}" lint --strict Panel/panel.cfg) > "$out/lint.txt" 2>&1 &&
    ok "$label: lint --strict Panel/panel.cfg finds nothing" ||
    { fail "$label: lint --strict Panel/panel.cfg:"; cat "$out/lint.txt"; }

  # The address README.txt gives is the one serve takes by default.
  local port
  port="$(cd "$dir" && "${host[@]}" serve --help | tr -d '\r' | sed -n 's/.*--port N .*(default \([0-9]*\).*/\1/p')"
  [ -n "$port" ] && grep -q "http://127.0.0.1:$port/" "$dir/README.txt" && ok "$label: README.txt's address has serve's port $port" ||
    fail "$label: README.txt does not give serve's default address http://127.0.0.1:$port/"

  (cd "$dir" && exec "${host[@]}" serve Panel/panel.cfg --port 0) > "$out/serve.txt" 2>&1 &
  local server=$! url="" tries=0
  while [ -z "$url" ] && [ $tries -lt 600 ] && kill -0 $server 2>/dev/null; do
    url="$(sed -n 's/.* at \(http:\/\/[^ ]*\/\).*/\1/p' "$out/serve.txt" | tr -d '\r' | head -1)"
    [ -n "$url" ] || { sleep 0.1; tries=$((tries + 1)); }
  done
  if [ -z "$url" ]; then
    fail "$label: serve printed no address:"; cat "$out/serve.txt"
  elif curl -sf --max-time 60 "${url}api/state" -o "$out/state.json" && grep -q '"gauge": "Tarvo5!SWToggle"' "$out/state.json"; then
    ok "$label: serve answers ${url}api/state with the panel's gauges"
  else
    fail "$label: serve did not answer ${url}api/state with the panel's gauges"
  fi
  kill -INT $server 2>/dev/null
  wait $server
  local how=$?
  [ $how -eq 0 ] || { fail "$label: serve ended with status $how on Ctrl-C:"; cat "$out/serve.txt"; }
}

# A fresh prefix of its own, for this run only, that reaches nothing but the
# unpacked folder; one server for all of its programs.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset TARVO_GAUGE_DIR TARVO_MODULE_DIR
wineboot --init > /dev/null 2>&1
wineserver -w
rm -f "$WINEPREFIX/dosdevices/z:"
ln -s "$work/drive" "$WINEPREFIX/dosdevices/d:"
wineserver -p
trap 'WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null' EXIT
# The panel of the sources would lint clean if the prefix reached it.
if (cd "$win" && wine Tools/gaugehost.exe lint "$source_dir/panels/tarvo/panel.cfg") > /dev/null 2>&1; then
  fail "zip: the Wine prefix reaches the source folder"
fi
run_checks zip "$win" "$work/drive/out" "D:/out" "D:/tarvo" wine Tools/gaugehost.exe
run_checks tarball "$lin" "$work/native-out" "$work/native-out" "$lin" Tools/gaugehost

[ $status -eq 0 ] && echo "the release archives of $version run from themselves alone"
exit $status
