#!/usr/bin/env bash
# Runs every fuzzer listed in FUZZERS-LIST (name, executable and seed folder, tab-separated) for
# SECONDS each, starting from its seed folder. Inputs that reach new code are merged back into the
# seed folder, the corpus kept in the repository; inputs that crash are kept in
# build/fuzz-findings/. Prints executions and findings per fuzzer; exits 1 when anything was found.
set -euo pipefail

list=${1:?usage: run-fuzzers.sh FUZZERS-LIST SECONDS}
seconds=${2:-60}
findings_dir="$(dirname "$list")/fuzz-findings"
mkdir -p "$findings_dir"

summary=()
found_any=0
while IFS=$'\t' read -r name executable seeds; do
    [ -n "$name" ] || continue
    work=$(mktemp -d)
    [ -n "$seeds" ] && cp -R "$seeds/." "$work/"
    log="$findings_dir/$name.log"
    rm -f "$findings_dir/$name-"*
    echo "== $name: $seconds s"
    status=0
    "$executable" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$findings_dir/$name-" "$work" >"$log" 2>&1 || status=$?
    executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    findings=$(find "$findings_dir" -maxdepth 1 -name "$name-*" | wc -l)
    if [ "$status" -ne 0 ]; then
        found_any=1
        tail -n 30 "$log"
    fi
    if [ -n "$seeds" ] && [ "$status" -eq 0 ]; then
        "$executable" -merge=1 "$seeds" "$work" >>"$log" 2>&1
    fi
    summary+=("$(printf '%-28s %12s executions  %d findings' "$name" "$executions" "$findings")")
    rm -rf "$work"
done <"$list"

echo
printf '%s\n' "${summary[@]}"
exit "$found_any"
