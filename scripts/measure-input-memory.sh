#!/usr/bin/env bash
# The desktop's memory under a flood of pointer moves: the game's resident
# size (VmRSS) before and after MOVES moves sent through XTest as fast as
# the X server takes them (tests/desktop/flood_pointer.py), in rounds, with
# --record and --stats on as a player measuring would have them. Memory that
# grew with the input would show here. Not a test: it prints figures.
#
#   scripts/measure-input-memory.sh [path/to/veklija] [moves, default 500000]
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-build/veklija}"
moves="${2:-500000}"
[ -x "$game" ] || { echo "no game binary at $game (build first)"; exit 1; }
for tool in Xvfb xdotool python3; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }; done

work="$(mktemp -d)"
# Xvfb as the real-window tests start it (start_xvfb, stop_xvfb).
. tests/desktop/xvfb.sh
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT
start_xvfb 1024x768

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
"$game" --no-sound --keep-running --record "$work/rec" --stats "$work/stats" >/dev/null 2>"$work/stderr" &
pid=$!
window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --name '^Veklija$' 2>/dev/null | head -1)" && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window appeared"; cat "$work/stderr"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
sleep 1
rounds=5
per_round=$((moves / rounds))
printf '%-28s %10s\n' "after" "VmRSS (KB)"
printf '%-28s %10s\n' "the title screen" "$(rss_kb)"
for round in $(seq 1 "$rounds"); do
    python3 tests/desktop/flood_pointer.py "$X" "$Y" "$WIDTH" "$HEIGHT" "$per_round"
    sleep 1
    printf '%-28s %10s\n' "$((round * per_round)) moves" "$(rss_kb)"
done
printf 'recording: %s bytes\n' "$(stat -c %s "$work/rec")"
