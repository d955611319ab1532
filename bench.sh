#!/usr/bin/env bash
# Measures the panel host: builds the optimised native tree (build/native, which
# reads the bitmaps of the 32-bit build's .gau files) and runs the benchmarks of
# bench/ three times, printing Google Benchmark's table of medians and then every
# figure as a ratio to BM_FrameCopy and to the simulator's 55 ms per update.
#   ./bench.sh [--json FILE] [other Google Benchmark options, e.g. --benchmark_filter=Render]
#   --json FILE   also write Google Benchmark's JSON to FILE
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")"

args=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)
while [ $# -gt 0 ]; do
  case "$1" in
    --json)
      [ $# -ge 2 ] || { echo "bench.sh: --json needs a file name" >&2; exit 2; }
      case "$2" in /*) out="$2" ;; *) out="$caller/$2" ;; esac
      args+=("--benchmark_out=$out" --benchmark_out_format=json)
      shift 2 ;;
    -h|--help) sed -n '2,7p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done

scripts/install-deps.sh
scripts/configure.sh win32 build/win32
cmake --build --preset win32 --target Tarvo5 tarvo1
scripts/configure.sh native build/native
cmake --build --preset native --target tarvo_bench
build/native/tarvo_bench "${args[@]}"
