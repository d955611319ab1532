#!/bin/sh
# The panel files of this folder, loaded by the native gaugehost and by
# gaugehost.exe under Wine (one start of Wine for each step): `lint` must
# print the same findings on both, as lint.expected has them, and the
# scenarios beside the files must pass on both with the same transcripts.
#   check-both.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR [--accept]
# --accept writes the native findings into lint.expected.
set -u
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
native="$(absolute "$1")"; win32_dir="$(absolute "$2")"; work="$(absolute "$3")"; accept="${4:-}"
here="$(cd "$(dirname "$0")" && pwd)"
wine_run="$here/../../cmake/wine-run.sh"
fixtures="$win32_dir/fixture-gauges"
mkdir -p "$work/native" "$work/wine"
status=0

# Relative names, so that the findings read the same from every checkout.
cd "$here"
"$native" lint *.cfg aircraft/*/panel/panel.cfg --gauges "$fixtures" --gauges "$win32_dir" > "$work/lint-native.txt" 2> "$work/lint-native.err"
"$wine_run" "$win32_dir/gaugehost.exe" lint *.cfg aircraft/*/panel/panel.cfg --gauges "$fixtures" > "$work/lint-wine.txt" 2> "$work/lint-wine.err"
if [ "$accept" = "--accept" ]; then
  cp "$work/lint-native.txt" "$here/lint.expected"
  echo "accepted the native findings into lint.expected"
fi
if ! cmp -s "$work/lint-native.txt" "$work/lint-wine.txt"; then
  echo "lint: native and Wine differ:"; diff "$work/lint-native.txt" "$work/lint-wine.txt"; status=1
fi
if ! cmp -s "$work/lint-native.txt" "$here/lint.expected"; then
  echo "lint: the findings differ from lint.expected (check-both.sh ... --accept takes them):"
  diff "$here/lint.expected" "$work/lint-native.txt"; status=1
fi
echo "lint: $(wc -l < "$work/lint-native.txt") findings in $(ls *.cfg | wc -l) panel files"

"$native" run --gauges "$fixtures" --gauges "$win32_dir" --out "$work/native" *.scn > "$work/native.txt"
native_status=$?
"$wine_run" "$win32_dir/gaugehost.exe" run --gauges "$fixtures" --out "$work/wine" *.scn > "$work/wine.txt"
wine_status=$?
[ $native_status -eq 0 ] || { echo "native run failed ($native_status):"; grep -E 'FAIL|ERROR' "$work/native.txt"; status=1; }
[ $wine_status -eq 0 ] || { echo "Wine run failed ($wine_status):"; grep -E 'FAIL|ERROR' "$work/wine.txt"; status=1; }
if ! cmp -s "$work/native.txt" "$work/wine.txt"; then
  echo "the native and Wine transcripts differ:"; diff "$work/native.txt" "$work/wine.txt" | head -40; status=1
fi
grep -E '^== .*: ' "$work/native.txt"
exit $status
