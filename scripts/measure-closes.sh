#!/usr/bin/env bash
# Closes the real window the window manager's way (WM_DELETE_WINDOW) many
# times under Xvfb and counts the exit codes; with --load, every core is kept
# busy meanwhile, which is when a late X error used to end a run with 1.
# Not a test: it prints figures.
#
#   scripts/measure-closes.sh [--load] [path/to/veklija] [closes, default 300]
set -euo pipefail
cd "$(dirname "$0")/.."
load=0
[ "${1:-}" = "--load" ] && { load=1; shift; }
game="${1:-build/veklija}"
closes="${2:-300}"
[ -x "$game" ] || { echo "no game binary at $game (build first)"; exit 1; }
for tool in Xvfb xdotool python3; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }; done

work="$(mktemp -d)"
# Xvfb as the real-window tests start it (start_xvfb, stop_xvfb).
. tests/desktop/xvfb.sh
burners=()
cleanup() {
    for p in ${burners[@]+"${burners[@]}"}; do kill "$p" 2>/dev/null || true; done
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1024x768

if [ "$load" -eq 1 ]; then
    for _ in $(seq 1 "$(nproc)"); do (while :; do :; done) & burners+=($!); done
fi

declare -A codes=()
for i in $(seq 1 "$closes"); do
    "$game" >/dev/null 2>"$work/stderr.$i" &
    pid=$!
    window=""
    for _ in $(seq 1 400); do
        window="$(xdotool search --onlyvisible --name '^Veklija$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
        sleep 0.05
    done
    if [ -z "$window" ]; then
        kill -KILL "$pid" 2>/dev/null || true
        rc=0; wait "$pid" || rc=$?
        echo "close $i: no window appeared; exit code $rc: $(grep -v '^ALSA' "$work/stderr.$i" | tr '\n' ' ')"
        codes[nowindow]=$(( ${codes[nowindow]:-0} + 1 )); continue
    fi
    python3 tests/desktop/close_window.py "$window"
    rc=0; wait "$pid" || rc=$?
    codes[$rc]=$(( ${codes[$rc]:-0} + 1 ))
    if [ "$rc" -ne 0 ]; then echo "close $i: exit code $rc: $(tr '\n' ' ' <"$work/stderr.$i")"; fi
done
echo "$closes closes$([ "$load" -eq 1 ] && echo " with $(nproc) cores busy"):"
for rc in "${!codes[@]}"; do echo "    exit code $rc: ${codes[$rc]}"; done
