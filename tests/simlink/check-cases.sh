#!/usr/bin/env bash
# The link's cases against the fake simulator (tests/simfake/link-cases.txt),
# each with a fake of its own and `gaugehost serve --sim` linked to it: the
# steps go to the fake's control port and to the API's events, what is
# expected is read from the API (the link's state, the variables, the event
# log) and from the fake's log of the events it received.
#   check-cases.sh GAUGEHOST SIMFAKE WIN32_DIR OUT_DIR
set -u
host="$1" fake="$2" win32="$3" out="$4"
src="$(cd "$(dirname "$0")/../.." && pwd)"
panel="$src/panels/tarvo/panel.cfg"
rm -rf "$out" && mkdir -p "$out"
failed=0 passed=0
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT
"$host" vars --json | jq -r '.variables[] | "\(.name) \(.token)"' > "$out/tokens"
token() { awk -v n="$1" '$1 == n { print $2 }' "$out/tokens"; }
trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; echo "${s%"${s##*[![:space:]]}"}"; }

tell() {
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf '%s\n' "$2" >&3
  head -n 1 <&3
  exec 3<&- 3>&-
}
api() { curl -s -H 'Content-Type: application/json' ${2:+--data "$2"} "${url}api/$1"; }
state() { api live | jq -r '.link.state'; }
# Waits up to 5 s for the shell test $1 to hold.
until_true() { for _ in $(seq 100); do eval "$1" && return 0; sleep 0.05; done; return 1; }

run_case() {
  local id="$1" options="$2" steps="$3" expect="$4" dir="$out/$1" why=""
  mkdir -p "$dir"
  local args=()
  [ "$options" != "-" ] && read -r -a args <<< "${options//tests\//$src/tests/}"
  "$fake" --port-file "$dir/port" --control-port-file "$dir/control" --event-log "$dir/events" --timeout 60 \
    "${args[@]}" > "$dir/fake.log" 2>&1 &
  local fake_pid=$!
  pids+=("$fake_pid")
  until_true "[ -s '$dir/control' ]" || { echo "FAIL $id: the fake did not start"; failed=$((failed + 1)); return; }
  local port control
  port=$(cat "$dir/port") control=$(cat "$dir/control")
  "$host" serve "$panel" --gauges "$win32" --port 0 --sim "127.0.0.1:$port" > "$dir/serve.out" 2> "$dir/serve.err" &
  local serve_pid=$!
  pids+=("$serve_pid")
  until_true "grep -q http:// '$dir/serve.out' 2>/dev/null"
  url=$(grep -o 'http://[^ ]*' "$dir/serve.out" | head -1)
  if [[ "$expect" != refused* ]]; then
    until_true '[ "$(state)" = live ]' || why="the link is $(state), not live"
  fi
  if [ -z "$why" ] && [ "$steps" != "-" ]; then
    IFS=';' read -r -a list <<< "$steps"
    for step in "${list[@]}"; do
      step=$(trim "$step")
      read -r who rest <<< "$step"
      if [ "$who" = fake ]; then
        tell "$control" "$rest" > "$dir/control.answer"
      else
        read -r event value <<< "$rest"
        api event "{\"id\":\"$event\",\"value\":${value:-0}}" > "$dir/event.answer"
      fi
    done
  fi
  if [ -z "$why" ]; then
    IFS=';' read -r -a list <<< "$expect"
    for e in "${list[@]}"; do
      e=$(trim "$e")
      case "$e" in
        opens) sleep 0.5; [ "$(state)" = live ] || why="the link is $(state), not open" ;;
        var\ *)
          for pair in ${e#var }; do
            local name="${pair%%=*}" want="${pair#*=}" t
            t=$(token "$name")
            until_true "api live | jq -e --argjson w $want '(.variables[\"$t\"] - \$w) | fabs < 1e-6' > /dev/null" ||
              why="$name reads $(api live | jq ".variables[\"$t\"]"), not $want"
          done ;;
        event\ *) until_true "grep -qx '${e#event }' '$dir/events' 2>/dev/null" ||
                    why="the fake's events: $(tr '\n' ',' < "$dir/events" 2>/dev/null)" ;;
        "no event") sleep 0.5; [ -s "$dir/events" ] && why="the fake got events: $(tr '\n' ',' < "$dir/events")" ;;
        "not mapped") api live | jq -r '.events[0].effect' | grep -q "not mapped" ||
                        why="the event log says $(api live | jq -r '.events[0].effect')" ;;
        lost) until_true '[ "$(state)" = lost ]' || why="the link is $(state), not lost" ;;
        "lost, then live")
          until_true "grep -q 'link 1: the client closed its link' '$dir/fake.log'" ||
            why="the link was not dropped: $(tail -n 1 "$dir/fake.log")"
          [ -z "$why" ] && { until_true "grep -q 'link 2: opened' '$dir/fake.log' && [ \"\$(state)\" = live ]" ||
            why="the link is $(state), not live again"; } ;;
        quit) until_true '[ "$(api live | jq -r .link.problem)" = "the simulator quit" ]' ||
                why="the link says $(api live | jq -r .link.problem)" ;;
        refused) sleep 1; [ "$(state)" != live ] && [ -n "$(api live | jq -r '.link.problem // empty')" ] ||
                   why="the link is $(state): $(api live | jq -r .link.problem)" ;;
        *) why="unknown expectation '$e'" ;;
      esac
      [ -n "$why" ] && break
    done
  fi
  kill "$serve_pid" "$fake_pid" 2>/dev/null
  wait "$serve_pid" "$fake_pid" 2>/dev/null
  if [ -n "$why" ]; then echo "FAIL $id: $why"; failed=$((failed + 1)); else passed=$((passed + 1)); fi
}

while IFS='|' read -r id options steps expect; do
  id=$(trim "$id")
  case "$id" in ''|'#'*) continue ;; esac
  run_case "$id" "$(trim "$options")" "$(trim "$steps")" "$(trim "$expect")"
done < "$src/tests/simfake/link-cases.txt"
echo "the link's cases against the fake: $passed passed, $failed failed"
[ $failed -eq 0 ]
