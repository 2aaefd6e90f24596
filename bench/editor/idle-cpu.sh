#!/usr/bin/env bash
# CPU use of the standalone app with its editor open and idle, on a virtual X display.
# usage: idle-cpu.sh BUILD_DIR [SECONDS]
# Starts BUILD_DIR's standalone VelaDistortion with a HOME of its own under xvfb-run, waits until
# its window exists, samples its CPU time (user + system, /proc/<pid>/stat) over SECONDS (default
# 30) and prints it as a percentage of one core. The target is at most 5 %. Also prints the ALSA
# cards the app could use (it runs without audio when there is none) and anything it printed.
set -euo pipefail

# The part that runs on the virtual display: idle-cpu.sh --on-display APP SECONDS HOME.
if [ "${1:-}" = "--on-display" ]; then
    app="$2" seconds="$3" home="$4"
    # No update check: the measurement stays on this machine.
    mkdir -p "$home/.config/Velatone/vela-distortion"
    printf '{"updateServiceUrl": ""}' >"$home/.config/Velatone/vela-distortion/settings.json"
    HOME="$home" "$app" >"$home/app.log" 2>&1 &
    pid=$!
    # The app ends by the signal (status 143), which is not a failure of the measurement.
    stop() { if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi; }
    trap stop EXIT

    waited=0
    until xwininfo -root -tree 2>/dev/null | grep -q '"Vela Distortion"'; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "idle-cpu: the app ended before its window appeared:" >&2
            cat "$home/app.log" >&2
            exit 1
        fi
        if [ "$waited" -ge 300 ]; then
            echo "idle-cpu: no window after 30 s" >&2
            exit 1
        fi
        sleep 0.1
        waited=$((waited + 1))
    done
    # Let the first paints and the audio device set-up settle.
    sleep 2

    # utime and stime are fields 14 and 15; the name in field 2 may hold spaces, so count after ")".
    cpu_ticks() { local stat; stat="$(cat "/proc/$pid/stat")"; stat="${stat##*) }"; set -- $stat; echo $(( ${12} + ${13} )); }

    hz="$(getconf CLK_TCK)"
    before="$(cpu_ticks)"; start="$(date +%s.%N)"
    sleep "$seconds"
    after="$(cpu_ticks)"; end="$(date +%s.%N)"

    awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" \
        'BEGIN { printf "idle editor: %.2f %% of one core over %.1f s (target at most 5 %%)\n", 100 * t / hz / (e - s), e - s }'
    if grep -q '[0-9] \[' /proc/asound/cards 2>/dev/null; then
        echo "audio devices (ALSA):"; grep '[0-9] \[' /proc/asound/cards | sed 's/^/  /'
    else
        echo "audio devices: none (the app ran without one)"
    fi
    if [ -s "$home/app.log" ]; then
        echo "app output:"; sed 's/^/  /' "$home/app.log"
    fi
    exit
fi

build="${1:?usage: idle-cpu.sh BUILD_DIR [SECONDS]}"
seconds="${2:-30}"
app="$build/source/VelaDistortion_artefacts/Release/Standalone/VelaDistortion"
[ -x "$app" ] || { echo "idle-cpu: no standalone app at $app" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "idle-cpu: xvfb-run is missing (package xvfb)" >&2; exit 1; }
command -v xwininfo >/dev/null || { echo "idle-cpu: xwininfo is missing (package x11-utils)" >&2; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

echo "== idle editor (standalone under xvfb-run, ${seconds} s)"
xvfb-run -a -s "-screen 0 1920x1080x24" "$(realpath "$0")" --on-display "$(realpath "$app")" "$seconds" "$home"
