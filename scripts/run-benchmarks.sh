#!/usr/bin/env bash
# Runs every benchmark binary built under BUILD_DIR/bench.
set -euo pipefail
build="${1:?usage: run-benchmarks.sh BUILD_DIR}"
status=0
for bench in "$build"/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" --benchmark_counters_tabular=true || status=1
done
exit $status
