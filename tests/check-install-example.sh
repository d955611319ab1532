#!/bin/sh
# The install guide's example is a panel file that loads without a word:
# the first ini block under "## In the simulator", beside the default
# panel's background, passes lint --strict.
#   check-install-example.sh NATIVE_GAUGEHOST WIN32_DIR GUIDE WORK_DIR
# (GUIDE is docs/installing.md)
set -eu
native="$1"; win32_dir="$2"; guide="$3"; work="$4"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work"; mkdir -p "$work"
# The block's lines, without the list's indentation.
awk '/^## In the simulator/ { section = 1 } section && /```ini/ { block = 1; next }
     block && /```/ { exit } block { sub(/^   /, ""); print }' "$guide" > "$work/panel.cfg"
[ -s "$work/panel.cfg" ] || { echo "no ini block under '## In the simulator' in $guide"; exit 1; }
cp "$here/../panels/tarvo/panel_main.bmp" "$work/"
"$native" lint --strict --gauges "$win32_dir" "$work/panel.cfg"
