#!/bin/sh
# The host's command line under node (build/wasm/gaugehost.js, the modules as
# side modules) against the native gaugehost: the same transcripts, findings
# and states, byte for byte.
#   node-equals-native.sh WHAT NODE GAUGEHOST_JS NATIVE_GAUGEHOST WIN32_DIR WORK_DIR
# WHAT: scenarios  every scenario file of tests/scenarios, in one run each
#       panels     the panel files of tests/panels: lint (as lint.expected has
#                  it) and their scenarios
#       records    both modules loaded in one process, each reading its own
#                  records: inspect --json of each, state of the whole panel
set -u
absolute() { case "$1" in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
what="$1"; node="$2"; js="$(absolute "$3")"; native="$(absolute "$4")"; win32_dir="$(absolute "$5")"; work="$(absolute "$6")"
here="$(cd "$(dirname "$0")" && pwd)"
tests="$here/.."
status=0
[ -x "$native" ] || { echo "no native gaugehost at $native: ./build.sh makes it"; exit 1; }
rm -rf "$work"; mkdir -p "$work/native" "$work/node"

same() {  # title, native file, node file
  if ! cmp -s "$2" "$3"; then
    echo "$1: node and native differ:"; diff "$2" "$3" | head -40; status=1
  fi
}
ran() {  # title, status, transcript
  [ "$2" -eq 0 ] || { echo "$1 failed ($2):"; grep -E 'FAIL|ERROR' "$3" | head -20; status=1; }
}

case "$what" in
  scenarios)
    "$native" run --gauges "$win32_dir" --out "$work/native" "$tests"/scenarios/*.scn > "$work/native.txt"
    ran "native run" $? "$work/native.txt"
    "$node" "$js" run --gauges "$win32_dir" --out "$work/node" "$tests"/scenarios/*.scn > "$work/node.txt"
    ran "node run" $? "$work/node.txt"
    same "transcripts" "$work/native.txt" "$work/node.txt"
    grep -E '^== .*: ' "$work/node.txt" ;;
  panels)
    fixtures="$win32_dir/fixture-gauges"
    cd "$tests/panels"  # relative names, as lint.expected has them
    "$node" "$js" lint *.cfg aircraft/*/panel/panel.cfg --gauges "$fixtures" --gauges "$win32_dir" > "$work/lint-node.txt" 2> "$work/lint-node.err"
    same "lint" "$tests/panels/lint.expected" "$work/lint-node.txt"
    "$native" run --gauges "$fixtures" --gauges "$win32_dir" --out "$work/native" *.scn > "$work/native.txt"
    ran "native run" $? "$work/native.txt"
    "$node" "$js" run --gauges "$fixtures" --gauges "$win32_dir" --out "$work/node" *.scn > "$work/node.txt"
    ran "node run" $? "$work/node.txt"
    same "transcripts" "$work/native.txt" "$work/node.txt"
    echo "lint: $(wc -l < "$work/lint-node.txt") findings"; grep -E '^== .*: ' "$work/node.txt" ;;
  records)
    for module in Tarvo5 tarvo1; do
      "$native" inspect "$win32_dir/$module.gau" --json > "$work/native/$module.json"
      "$node" "$js" inspect "$win32_dir/$module.gau" --json > "$work/node/$module.json"
      same "inspect $module" "$work/native/$module.json" "$work/node/$module.json"
    done
    cmp -s "$work/node/Tarvo5.json" "$work/node/tarvo1.json" && { echo "the two modules' records read the same"; status=1; }
    panel="$tests/../panels/tarvo/panel.cfg"
    "$native" state "$panel" --gauges "$win32_dir" > "$work/native/state.txt"
    "$node" "$js" state "$panel" --gauges "$win32_dir" > "$work/node/state.txt"
    same "state of both modules' gauges" "$work/native/state.txt" "$work/node/state.txt"
    grep -c '!' "$work/node/state.txt" | sed 's/$/ gauges placed/' ;;
  *) echo "node-equals-native.sh: unknown WHAT '$what'"; exit 2 ;;
esac
exit $status
