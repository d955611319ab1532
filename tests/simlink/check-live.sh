#!/usr/bin/env bash
# The host linked to the fake simulator over loopback, natively and (given a
# 32-bit build) under Wine:
# - state --sim reads the fake's values into every gauge of the default
#   panel: the same state as the host's own with those values set;
# - gaugehost.exe under Wine reads the same state from the native fake;
# - state --sim to a port where nothing answers ends with a clear error;
# - serve --sim: a click on SWland sends the landing lights toggle, and the
#   fake's answer flips the switch on the page; the fake stopped and started
#   again on its port: the page says lost, then live, with no restart;
# - trace --sim of a replayed flight gives back its rows, as a table that
#   replays.
#   check-live.sh GAUGEHOST SIMFAKE WIN32_DIR OUT_DIR
set -u
host="$1" fake="$2" win32="$3" out="$4"
src="$(cd "$(dirname "$0")/../.." && pwd)"
panel="$src/panels/tarvo/panel.cfg"
rm -rf "$out" && mkdir -p "$out"
status=0
fail() { echo "FAIL: $*"; status=1; }
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

# Starts the fake (its ports in $port and $control); more options follow.
start_fake() {
  local name="$1"; shift
  rm -f "$out/$name.port" "$out/$name.control"
  "$fake" --port-file "$out/$name.port" --control-port-file "$out/$name.control" --event-log "$out/$name.events" \
    --timeout 120 "$@" > "$out/$name.log" 2>&1 &
  fake_pid=$!
  pids+=("$fake_pid")
  for _ in $(seq 100); do [ -s "$out/$name.control" ] && break; sleep 0.05; done
  [ -s "$out/$name.control" ] || { echo "FAIL: the fake did not start: $(cat "$out/$name.log")"; exit 1; }
  port=$(cat "$out/$name.port") control=$(cat "$out/$name.control")
}
# One control command, its answer on stdout.
tell() {
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf '%s\n' "$2" >&3
  head -n 1 <&3
  exec 3<&- 3>&-
}

# ---- state --sim: every gauge as the host shows the fake's values
start_fake state --freeze
tell "$control" "set LOCAL TIME 45296" > /dev/null  # 12:34:56, held
tell "$control" "set LIGHT LANDING 1" > /dev/null
tell "$control" "set FUEL TANK LEFT MAIN QUANTITY 12.5" > /dev/null
"$host" state "$panel" --gauges "$win32" --sim "127.0.0.1:$port" --json > "$out/state-sim.json" 2> "$out/state-sim.err" ||
  fail "state --sim: exit $? ($(cat "$out/state-sim.err"))"
sets=$(jq -r '.variables | to_entries[] | "--set \(.key)=\(.value)"' "$out/state-sim.json" | tr '\n' ' ')
# shellcheck disable=SC2086
"$host" state "$panel" --gauges "$win32" --frozen $sets --json > "$out/state-own.json" 2> "$out/state-own.err"
jq 'del(.variables)' "$out/state-sim.json" > "$out/state-sim.gauges.json"
jq 'del(.variables)' "$out/state-own.json" > "$out/state-own.gauges.json"
cmp -s "$out/state-sim.gauges.json" "$out/state-own.gauges.json" ||
  fail "state --sim differs from the host's state with the fake's values: diff $out/state-{sim,own}.gauges.json"
[ "$(jq '.variables.landing_light, .variables.left_tank_fuel_gal, .variables.clock_hours, .variables.clock_minutes' \
  "$out/state-sim.json" | tr '\n' ' ')" = "1 12.5 12 34 " ] || fail "state --sim: not the fake's values"

# ---- the same under Wine, from the native fake
if [ -x "$(command -v wine)" ] && [ -f "$win32/gaugehost.exe" ]; then
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX="${WINEPREFIX:-$win32/.wineprefix}"
  wine "$win32/gaugehost.exe" state "Z:$panel" --gauges "Z:$win32" --sim "127.0.0.1:$port" --json \
    > "$out/state-wine.json" 2> "$out/state-wine.err" || fail "wine state --sim: exit $? ($(cat "$out/state-wine.err"))"
  # The fake's clock runs on between the two runs: Wine's state is checked
  # against the native host's own with the values Wine read.
  tr -d '\r' < "$out/state-wine.json" > "$out/state-wine.lf.json"
  jq 'del(.variables, .panel)' "$out/state-wine.lf.json" > "$out/state-wine.gauges.json"
  sets=$(jq -r '.variables | to_entries[] | "--set \(.key)=\(.value)"' "$out/state-wine.lf.json" | tr '\n' ' ')
  # shellcheck disable=SC2086
  "$host" state "$panel" --gauges "$win32" --frozen $sets --json | jq 'del(.variables, .panel)' > "$out/state-native.gauges.json"
  cmp -s "$out/state-wine.gauges.json" "$out/state-native.gauges.json" ||
    fail "state --sim under Wine differs from the native host's with its values: diff $out/state-{wine,native}.gauges.json"
  [ "$(jq '.variables.landing_light, .variables.left_tank_fuel_gal' "$out/state-wine.lf.json" | tr '\n' ' ')" = "1 12.5 " ] ||
    fail "state --sim under Wine: not the fake's values"
else
  echo "skipped: no Wine or no $win32/gaugehost.exe"
fi
kill "$fake_pid"

# ---- nothing answers: a clear error, exit 1
free_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$host" state "$panel" --gauges "$win32" --sim "127.0.0.1:$free_port" > /dev/null 2> "$out/none.err"
code=$?
[ $code -eq 1 ] && grep -q "no full set of values from the simulator at 127.0.0.1:$free_port within 10 s" "$out/none.err" ||
  fail "state --sim to nothing: exit $code, $(cat "$out/none.err")"

# ---- serve --sim: a click flies the fake; lost and live again
start_fake serve --freeze
sim_port=$port
"$host" serve "$panel" --gauges "$win32" --port 0 --sim "127.0.0.1:$sim_port" > "$out/serve.out" 2> "$out/serve.err" &
serve_pid=$!
pids+=("$serve_pid")
for _ in $(seq 200); do grep -q "http://" "$out/serve.out" 2>/dev/null && break; sleep 0.05; done
url=$(grep -o 'http://[^ ]*' "$out/serve.out" | head -1)
api() { curl -s -H 'Content-Type: application/json' ${2:+--data "$2"} "${url}api/$1"; }
link() { api live | jq -r '.link.state'; }
wait_for() { for _ in $(seq 200); do [ "$(eval "$1")" = "$2" ] && return 0; sleep 0.05; done; return 1; }
wait_for link live || fail "serve --sim: the link is $(link), not live"
[ "$(api live | jq -r '.link.title')" != "" ] || fail "serve --sim: no title"
box=$(api panel | jq -r '.gauges[] | select(.name == "Tarvo5!SWland") | .box | "\(.[0] + .[2] / 2 | floor) \(.[1] + .[3] / 2 | floor)"')
read -r x y <<< "$box"
api pointer "{\"x\":$x,\"y\":$y,\"action\":\"press\"}" > /dev/null
api pointer "{\"x\":$x,\"y\":$y,\"action\":\"release\"}" > /dev/null
landing() { api live | jq -r ".variables[\"$(api panel | jq -r '.variables[] | select(.name == "landing_light") | .token')\"]"; }
wait_for landing 1 || fail "serve --sim: the switch did not flip (landing light $(landing))"
grep -q "^LANDING_LIGHTS_TOGGLE" "$out/serve.events" || fail "serve --sim: the fake got no LANDING_LIGHTS_TOGGLE"
kill "$fake_pid"; wait "$fake_pid" 2>/dev/null
wait_for link lost || fail "serve --sim: the fake stopped and the link is $(link), not lost"
[ "$(landing)" = "1" ] || fail "serve --sim: the last values were not kept"
start_fake serve-again --freeze --port "$sim_port"
wait_for link live || fail "serve --sim: the fake is back and the link is $(link), not live"
kill "$serve_pid" "$fake_pid"

# ---- trace --sim of a replayed flight
start_fake trace --flight "$src/tests/flights/sample.csv"
"$host" trace "$panel" --gauges "$win32" --sim "127.0.0.1:$port" --seconds 2 -o "$out/trace.csv" > "$out/trace.out" 2>&1 ||
  fail "trace --sim: $(cat "$out/trace.out")"
rows=$(($(wc -l < "$out/trace.csv") - 1))
[ "$rows" -eq $((2 * 18 + 1)) ] || fail "trace --sim: $rows rows, not 37"
[ "$(head -1 "$out/trace.csv")" = "$(head -1 "$src/tests/flights/sample.csv" | cut -c1-4)$(head -1 "$out/trace.csv" | cut -c5-)" ] ||
  fail "trace --sim: no time column"
python3 "$src/tests/simlink/rows-of-flight.py" "$src/tests/flights/sample.csv" "$out/trace.csv" > "$out/trace-rows.out" ||
  fail "trace --sim: $(cat "$out/trace-rows.out")"
"$host" state "$panel" --gauges "$win32" --replay "$out/trace.csv" > /dev/null 2> "$out/trace-replay.err" ||
  fail "trace --sim: the table does not replay: $(cat "$out/trace-replay.err")"

[ $status -eq 0 ] && echo "the link to the fake simulator: state, Wine, serve, trace as expected"
exit $status
