#!/bin/sh
# Flight tables end to end:
# - the committed sample flight is what `trace` writes from its scenario,
#   natively and under Wine (one start of Wine), byte for byte;
# - `trace` then `--replay` of its own output gives the states the aircraft
#   model gives, and tracing that replay gives the same table again;
# - `trace -o` will not write over one of its inputs, and a bad table is
#   refused with its file and line.
#   check.sh NATIVE_GAUGEHOST WIN32_DIR WORK_DIR
set -u
native="$1"; win32_dir="$2"; work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
panel="$here/../../panels/tarvo/panel.cfg"
H() { "$native" "$@" --gauges "$win32_dir"; }
rm -rf "$work"; mkdir -p "$work"
status=0
fail() { echo "FAIL: $*"; status=1; }

# The sample flight, from its scenario.
H trace --scenario "$here/sample.scn" --every 18 -o "$work/sample-native.csv" > /dev/null || fail "native trace of sample.scn"
"$here/../../cmake/wine-run.sh" "$win32_dir/gaugehost.exe" trace --scenario "$here/sample.scn" --every 18 \
  -o "$work/sample-wine.csv" > /dev/null || fail "Wine trace of sample.scn"
cmp -s "$work/sample-native.csv" "$here/sample.csv" ||
  fail "sample.csv is not what trace writes from sample.scn (trace --scenario tests/flights/sample.scn --every 18 -o tests/flights/sample.csv)"
cmp -s "$work/sample-native.csv" "$work/sample-wine.csv" || fail "the native and Wine traces of sample.scn differ"

# trace, then --replay of its own output: the same states as the model's.
for options in "" "--set mixture_lever=0" "--set throttle_lever=16383 --fail 20 --select 24" "--frozen --set egt_rankine=1900"; do
  # shellcheck disable=SC2086
  H trace "$panel" --updates 500 $options -o "$work/model.csv" > /dev/null || fail "trace $options"
  # shellcheck disable=SC2086
  H state "$panel" --updates 500 $options --json > "$work/model.json"
  fails=$(echo "$options" | grep -o -e '--fail [0-9]*' -e '--select [0-9]*' | tr '\n' ' ')
  # shellcheck disable=SC2086
  H state "$panel" --updates 500 $fails --replay "$work/model.csv" --json > "$work/replayed.json"
  cmp -s "$work/model.json" "$work/replayed.json" || fail "state --replay of its own trace differs ($options)"
  # A trace of the replay, a row every 7 updates: the model's rows again.
  # shellcheck disable=SC2086
  H trace "$panel" --updates 500 --every 7 $options -o "$work/model7.csv" > /dev/null
  # shellcheck disable=SC2086
  H trace "$panel" --updates 500 --every 7 $fails --replay "$work/model.csv" -o "$work/replayed7.csv" > /dev/null
  cmp -s "$work/model7.csv" "$work/replayed7.csv" || fail "trace of a replay differs from the trace ($options)"
done

# Never over an input.
cp "$panel" "$work/panel-copy.cfg"
for case in "panel:$work/panel-copy.cfg" "flight:$work/model.csv"; do
  target="${case#*:}"
  before="$(cksum < "$target")"
  if [ "${case%%:*}" = panel ]; then
    H trace "$target" --updates 5 -o "$target" > "$work/refused.txt" 2>&1
  else
    H trace "$panel" --updates 5 --replay "$target" -o "$target" > "$work/refused.txt" 2>&1
  fi
  code=$?
  [ $code -eq 1 ] || fail "trace -o over its ${case%%:*} input exits $code"
  grep -q "is the .* of this run" "$work/refused.txt" || fail "no word of why: $(cat "$work/refused.txt")"
  [ "$(cksum < "$target")" = "$before" ] || fail "trace wrote over its ${case%%:*} input"
done
printf 'time,throttle_lever\n0,1\n1,2\n0.5,3\n' > "$work/backwards.csv"
H render "$panel" --replay "$work/backwards.csv" -o "$work/never.png" > /dev/null 2> "$work/bad.txt"
code=$?
[ $code -eq 1 ] || fail "a bad table exits $code"
grep -q "backwards.csv:4: error: time 0.5 goes backwards" "$work/bad.txt" || fail "the bad table's message: $(cat "$work/bad.txt")"
[ -e "$work/never.png" ] && fail "a picture was written from a table that does not replay"

[ $status -eq 0 ] && echo "flight tables: sample.csv is current (native and Wine); replays of traces give the model's states"
exit $status
