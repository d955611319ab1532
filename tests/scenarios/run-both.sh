#!/bin/sh
# Runs every scenario file with the native gaugehost and with gaugehost.exe
# under Wine (one start of Wine for all of them), and checks that both pass
# and that the two transcripts are the same bytes.
#   run-both.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR SCENARIO...
set -u
native="$1"; win32_dir="$2"; work="$3"; shift 3
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work/native" "$work/wine"

"$native" run --gauges "$win32_dir" --out "$work/native" "$@" > "$work/native.txt"
native_status=$?
"$here/../../cmake/wine-run.sh" "$win32_dir/gaugehost.exe" run --out "$work/wine" "$@" > "$work/wine.txt"
wine_status=$?

status=0
if [ $native_status -ne 0 ]; then
  echo "native run failed ($native_status):"; grep -E 'FAIL|ERROR' "$work/native.txt"; status=1
fi
if [ $wine_status -ne 0 ]; then
  echo "Wine run failed ($wine_status):"; grep -E 'FAIL|ERROR' "$work/wine.txt"; status=1
fi
if ! cmp -s "$work/native.txt" "$work/wine.txt"; then
  echo "the native and Wine transcripts differ:"
  diff "$work/native.txt" "$work/wine.txt" | head -40
  status=1
fi
grep -E '^== .*: ' "$work/native.txt"
exit $status
