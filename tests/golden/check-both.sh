#!/bin/sh
# Renders every entry of the golden list with the native gaugehost and with
# gaugehost.exe under Wine; both must match the list's hashes, and each
# other, pixel for pixel. A picture is written only for an entry that differs:
# a changed hash writes the expected, the new and a difference picture into
# build/golden (build/golden/wine for the Wine run) and names them.
#   check-both.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR
set -u
native="$1"; win32_dir="$2"; work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
diffs="$(cd "$here/../.." && pwd)/build/golden"
mkdir -p "$work/native" "$work/wine"
rm -f "$work/native/"*.png "$work/wine/"*.png
"$native" golden "$here/golden.list" --gauges "$win32_dir" --out "$work/native" --only-changed --diff "$diffs" > "$work/native.txt"
native_status=$?
"$here/../../cmake/wine-run.sh" "$win32_dir/gaugehost.exe" golden "$here/golden.list" --out "$work/wine" --only-changed \
  --diff "$diffs/wine" > "$work/wine.txt"
wine_status=$?
cat "$work/native.txt"
status=0
[ $native_status -eq 0 ] || { echo "native: hashes differ from golden.list (pictures named above; tests/golden/refresh.sh accepts)"; status=1; }
[ $wine_status -eq 0 ] || { echo "Wine: hashes differ from golden.list"; cat "$work/wine.txt"; status=1; }
# Only the hash lines are compared: the pictures' folders differ.
grep -v '^    ' "$work/native.txt" > "$work/native-hashes.txt"
grep -v '^    ' "$work/wine.txt" > "$work/wine-hashes.txt"
cmp -s "$work/native-hashes.txt" "$work/wine-hashes.txt" || { echo "native and Wine renders differ:"; diff "$work/native-hashes.txt" "$work/wine-hashes.txt"; status=1; }
exit $status
