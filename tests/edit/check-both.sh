#!/bin/sh
# `gaugehost edit` on a panel file of another aircraft, natively and by
# gaugehost.exe under Wine (one start of Wine), which loads the real .gau
# files to find the gauges that the operations add: both must write the same
# bytes, the ones other_aircraft.expected.cfg holds. Written in place, the
# file as it was stays as PANEL.cfg.bak; an operation refused leaves the file
# as it was, and -o naming the operations' file is refused.
#   check-both.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR
set -u
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
native="$(absolute "$1")"; win32_dir="$(absolute "$2")"; work="$(absolute "$3")"
here="$(cd "$(dirname "$0")" && pwd)"
wine_run="$here/../../cmake/wine-run.sh"
rm -rf "$work"; mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

cp "$here/other_aircraft.cfg" "$here/other_aircraft.ops.json" "$work/"
cd "$work"
"$native" edit other_aircraft.cfg other_aircraft.ops.json --gauges "$win32_dir" -o native.cfg 2> native.err ||
  fail "native edit: $(cat native.err)"
"$wine_run" "$win32_dir/gaugehost.exe" edit other_aircraft.cfg other_aircraft.ops.json -o wine.cfg 2> wine.err ||
  fail "Wine edit: $(cat wine.err)"
cmp -s native.cfg "$here/other_aircraft.expected.cfg" || { fail "native output differs from other_aircraft.expected.cfg:"; diff "$here/other_aircraft.expected.cfg" native.cfg; }
cmp -s wine.cfg native.cfg || { fail "the Wine output differs from the native one:"; diff native.cfg wine.cfg; }
# stderr is text: under Wine its lines end in CR LF.
tr -d '\r' < wine.err > wine-lf.err
cmp -s native.err wine-lf.err || { fail "native and Wine report differently:"; diff native.err wine-lf.err; }
cat native.err

# In place: the result where the file was, the file as it was beside it.
cp other_aircraft.cfg in_place.cfg
"$native" edit in_place.cfg other_aircraft.ops.json --gauges "$win32_dir" 2> in_place.err || fail "in place: $(cat in_place.err)"
cmp -s in_place.cfg "$here/other_aircraft.expected.cfg" || fail "in place: the file is not the expected one"
cmp -s in_place.cfg.bak "$here/other_aircraft.cfg" || fail "in place: in_place.cfg.bak is not the file as it was"
ls | grep -q '\.tmp-' && fail "a temporary file is left: $(ls | grep '\.tmp-')"

# Refused: nothing is written.
cp other_aircraft.cfg refused.cfg
echo '[{"op":"move","section":"Window00","gauge":"gauge00","x":1,"y":1},{"op":"add","section":"Window00","name":"Tarvo5!SWlnad","x":1,"y":1}]' > refused.json
"$native" edit refused.cfg refused.json --gauges "$win32_dir" 2> refused.err && fail "a refused edit exits 0"
cat refused.err
cmp -s refused.cfg other_aircraft.cfg || fail "a refused edit changed the file"
[ -e refused.cfg.bak ] && fail "a refused edit left a .bak"
"$native" edit refused.cfg refused.json -o refused.json 2> self.err && fail "-o naming the operations' file is taken"
cat self.err
cmp -s refused.json "$work/refused.json" || fail "the operations' file changed"
[ $status -eq 0 ] && echo "edit: native and Wine write the same bytes, the expected ones"
exit $status
