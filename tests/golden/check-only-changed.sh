#!/bin/sh
# With --out DIR --only-changed, golden writes the picture of an entry whose
# hash differs and of no other: one entry of golden.list as it stands, and the
# same render under a wrong hash.
#   check-only-changed.sh GAUGEHOST GAUGE_DIR WORK_DIR
set -u
host="$1"; gauges="$2"; work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$work" && mkdir -p "$work/out"
line="$(grep -m1 '^default ' "$here/golden.list")"
panel="$here/$(echo "$line" | awk '{print $3}')"
{
  echo "$line" | awk -v p="$panel" '{print "kept", $2, p}'
  echo "$line" | awk -v p="$panel" '{print "moved", "0000000000000000", p}'
} > "$work/list"
"$host" golden "$work/list" --gauges "$gauges" --out "$work/out" --only-changed
status=$?
[ $status -eq 1 ] || { echo "expected exit status 1 (a hash changed), got $status"; exit 1; }
[ -f "$work/out/moved.png" ] || { echo "no picture for the entry that changed"; exit 1; }
[ ! -e "$work/out/kept.png" ] || { echo "a picture for an entry that did not change"; exit 1; }
echo "only the changed entry was written"
