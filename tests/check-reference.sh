#!/bin/sh
# The committed reference (docs/reference) is what gaugehost doc writes now,
# from the native host and from gaugehost.exe under Wine: Markdown byte for
# byte, pictures pixel for pixel.
#   check-reference.sh NATIVE_GAUGEHOST WIN32_DIR REFERENCE_DIR
set -u
native="$1"; win32_dir="$2"; reference="$3"
here="$(cd "$(dirname "$0")" && pwd)"
status=0
"$native" doc "$win32_dir/Tarvo5.gau" "$win32_dir/tarvo1.gau" -o "$reference" --check 2>/dev/null || status=1
wine_out="$(mktemp)"
(cd "$win32_dir" && "$here/../cmake/wine-run.sh" ./gaugehost.exe doc Tarvo5.gau tarvo1.gau -o "$reference" --check \
  > "$wine_out" 2>/dev/null) || status=1
tr -d '\r' < "$wine_out" | sed 's/^/Wine: /'
rm -f "$wine_out"
[ $status -eq 0 ] || echo "write it anew: build/native/gaugehost doc build/win32/Tarvo5.gau build/win32/tarvo1.gau -o docs/reference"
exit $status
