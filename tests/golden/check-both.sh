#!/bin/sh
# Renders every entry of the golden list with the native gaugehost and with
# gaugehost.exe under Wine; both must match the list's hashes, and each
# other, pixel for pixel. A picture is written only for an entry that differs.
#   check-both.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR
set -u
native="$1"; win32_dir="$2"; work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/native" "$work/wine"
rm -f "$work/native/"*.png "$work/wine/"*.png
"$native" golden "$here/golden.list" --gauges "$win32_dir" --out "$work/native" --only-changed > "$work/native.txt"
native_status=$?
"$here/../../cmake/wine-run.sh" "$win32_dir/gaugehost.exe" golden "$here/golden.list" --out "$work/wine" --only-changed > "$work/wine.txt"
wine_status=$?
cat "$work/native.txt"
status=0
[ $native_status -eq 0 ] || { echo "native: hashes differ from golden.list (PNGs in $work/native; tests/golden/refresh.sh accepts)"; status=1; }
[ $wine_status -eq 0 ] || { echo "Wine: hashes differ from golden.list (PNGs in $work/wine)"; cat "$work/wine.txt"; status=1; }
cmp -s "$work/native.txt" "$work/wine.txt" || { echo "native and Wine renders differ:"; diff "$work/native.txt" "$work/wine.txt"; status=1; }
exit $status
