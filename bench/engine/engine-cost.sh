#!/usr/bin/env bash
# Instructions per stereo frame of the engine at every quality setting (callgrind counts one second
# of the default state and of the worst case, after a second of warm-up), against the bound of
# 1.25 x factor x the 1x count, the latency of every setting and the memory an instance takes at
# every setting.
set -euo pipefail
build="${1:?usage: engine-cost.sh BUILD_DIR}"
probe="$build/bench/engine_cost_probe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "== engine instructions per stereo frame, 48 kHz, blocks of 512 (callgrind)"
printf '%-8s %-6s %12s %10s %10s\n' case factor instr/frame "x 1x" bound
for name in default worst; do
    for factor in 1 2 4 8; do
        frames=$(valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --collect-atstart=no \
            --toggle-collect='*measuredBlocks*' "$probe" --instructions "$name" "$factor" 2> "$work/valgrind.log") \
            || { cat "$work/valgrind.log"; exit 1; }
        total=$(awk '/^totals:/ { print $2 }' "$work/cg.out")
        perFrame=$((total / frames))
        [ "$factor" = 1 ] && one=$perFrame
        ratio=$(awk -v a="$perFrame" -v b="$one" 'BEGIN { printf "%.2f", a / b }')
        bound=$(awk -v f="$factor" 'BEGIN { printf "%.2f", 1.25 * f }')
        printf '%-8s %-6s %12d %10s %10s\n' "$name" "${factor}x" "$perFrame" "$ratio" "$bound"
    done
done

echo "== latency per quality setting, in samples"
"$probe" --latency

echo "== memory per instance (worst-case settings, 48 kHz, 16 instances)"
for factor in 1 2 4 8; do
    bytes=$("$probe" --memory "$factor")
    awk -v f="$factor" -v b="$bytes" 'BEGIN { printf "%dx %8.2f MB\n", f, b / 1048576 }'
done
