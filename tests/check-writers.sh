#!/bin/sh
# Every writer writes a temporary file beside its target and renames it: with
# no room to write (a file size limit of 0 blocks), each command below fails
# with a message and a non-zero exit, the file it would have replaced is as
# it was, and no temporary file is left. Then run --frames with two
# scenarios of one name: each gets a folder of its own.
#   check-writers.sh GAUGEHOST GAUGE_DIR SOURCE_DIR WORK_DIR
set -u
host="$1"; gauges="$2"; source="$3"; work="$4"
rm -rf "$work" && mkdir -p "$work/ref" || exit 1
failed=0
panel="$source/panels/tarvo/panel.cfg"

# The old files, written while there is room.
"$host" render "$panel" --gauges "$gauges" -o "$work/panel.png" >/dev/null || { echo "render failed"; exit 1; }
echo "default - $panel" > "$work/golden.list"
"$host" doc "$gauges/tarvo1.gau" -o "$work/ref" --gauges "$gauges" >/dev/null 2>&1 || { echo "doc failed"; exit 1; }
printf 'a README written by hand\n' > "$work/ref/README.md"
before=$(cd "$work" && find . -type f | sort | xargs md5sum)

# Each writer with no room (its output read through a pipe: the limit also
# applies to a shell's own output into a file).
for cmd in "render $panel --gauges $gauges -o $work/panel.png --set 14=1" \
           "golden $work/golden.list --gauges $gauges --accept" \
           "doc $gauges/tarvo1.gau -o $work/ref --gauges $gauges"; do
  out=$( (ulimit -f 0; $host $cmd 2>&1; echo "exit status $?") | cat)
  status=$(echo "$out" | sed -n 's/^exit status //p')
  if [ "$status" = 0 ]; then
    echo "FAIL: '$cmd' exited 0 with no room to write:"; echo "$out"; failed=1
  elif ! echo "$out" | grep -q "cannot write"; then
    echo "FAIL: '$cmd' did not say what it could not write:"; echo "$out"; failed=1
  fi
done
after=$(cd "$work" && find . -type f | sort | xargs md5sum)
if [ "$before" != "$after" ]; then
  echo "FAIL: a failed write changed or left files:"
  echo "$before" > "$work/before.txt"; echo "$after" > "$work/after.txt"
  diff "$work/before.txt" "$work/after.txt"
  failed=1
fi

# Two scenarios named alike, each with its own frames.
mkdir -p "$work/a" "$work/b"
cp "$source/tests/scenarios/levers_flaps.scn" "$work/a/x.scn"
cp "$source/tests/scenarios/switches.scn" "$work/b/x.scn"
"$host" run --gauges "$gauges" --out "$work" --frames "$work/frames" "$work/a/x.scn" "$work/b/x.scn" >/dev/null
for d in x x-2; do
  [ -f "$work/frames/$d/frames.txt" ] || { echo "FAIL: no $work/frames/$d/frames.txt"; failed=1; }
done
if cmp -s "$work/frames/x/frames.txt" "$work/frames/x-2/frames.txt"; then
  echo "FAIL: the two scenarios' frames are the same"; failed=1
fi
[ $failed -eq 0 ] && echo "every failed write kept the old file; each scenario had its own frames"
exit $failed
