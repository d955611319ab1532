#!/bin/sh
# The README's install example is a panel file that loads without a word:
# its first ini block, beside the default panel's background, passes
# lint --strict.
#   check-readme-panel.sh NATIVE_GAUGEHOST WIN32_DIR README WORK_DIR
set -eu
native="$1"; win32_dir="$2"; readme="$3"; work="$4"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"; mkdir -p "$work"
# The block's lines, without the list's indentation.
awk '/^## Installing the gauges/ { section = 1 } section && /```ini/ { block = 1; next }
     block && /```/ { exit } block { sub(/^   /, ""); print }' "$readme" > "$work/panel.cfg"
[ -s "$work/panel.cfg" ] || { echo "no ini block under '## Installing the gauges' in $readme"; exit 1; }
cp "$here/../panels/tarvo/panel_main.bmp" "$work/"
"$native" lint --strict --gauges "$win32_dir" "$work/panel.cfg"
