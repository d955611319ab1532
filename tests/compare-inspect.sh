#!/bin/sh
# The native gaugehost and gaugehost.exe under Wine print the same
# description of each module.
# usage: compare-inspect.sh NATIVE_GAUGEHOST WINE_RUN WIN32_DIR
native=$1 wine_run=$2 dir=$3
status=0
for module in Tarvo5.gau tarvo1.gau; do
  "$native" inspect "$dir/$module" --json > "native-$module.json" || status=1
  (cd "$dir" && "$wine_run" ./gaugehost.exe inspect "$module" --json) | tr -d '\r' > "wine-$module.json" || status=1
  if cmp -s "native-$module.json" "wine-$module.json"; then
    echo "$module: native and Wine descriptions are identical ($(wc -l < "native-$module.json") lines)"
  else
    echo "$module: native and Wine descriptions differ:"; diff "native-$module.json" "wine-$module.json" | head -40
    status=1
  fi
done
exit $status
