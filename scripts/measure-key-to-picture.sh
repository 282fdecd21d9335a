#!/usr/bin/env bash
# Key-to-picture of the real game under Xvfb (no GPU, no window manager, the
# default 2x window on a 1600 x 1200 screen, SDL_AUDIODRIVER=dummy): time from
# an XTest key event to the cursor frame's pixel changing on the screen, over
# many arrow presses at random phases of the frame clock
# (scripts/key_to_picture.py says how it is read). Not a test: it prints figures.
#
#   scripts/measure-key-to-picture.sh [--title] [path/to/veklija] [presses, default 100] [game option]...
#
# --title: I on the title screen to the instructions' first page instead.
#
# With --stats the game's own run statistics follow (input arrival to
# delivery, presents).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=""
[ "${1:-}" = "--title" ] && { mode=title; shift; }
game="${1:-build/veklija}"
presses="${2:-100}"
shift $(($# < 2 ? $# : 2))
options=("$@")
[ -x "$game" ] || { echo "no game binary at $game (build first)"; exit 1; }
for tool in Xvfb xdotool python3; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 1; }; done

work="$(mktemp -d)"
# Xvfb as the real-window tests start it (start_xvfb, stop_xvfb).
. tests/desktop/xvfb.sh
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1600x1200
export SDL_AUDIODRIVER=dummy

"$game" --stats "$work/stats" ${options[@]+"${options[@]}"} >/dev/null 2>&1 &
game_pid=$!
window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --pid "$game_pid" 2>/dev/null | head -1)" && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear"; exit 1; }

status=0
python3 scripts/key_to_picture.py "$window" "$presses" $mode >"$work/probe" || status=$?
kill -TERM "$game_pid"
wait "$game_pid" || true
game_pid=""
grep -v '^latency_ms' "$work/probe"
awk '/^latency_ms/ { printf "%s%.1f", (n++ ? " " : "all (ms): "), $2 } END { if (n) print "" }' "$work/probe"
echo "run statistics:"
grep -E '^(presents|present_late_max_us|input_events|input_delay_|tick_rate_hz|renderer)' "$work/stats" | sed 's/^/    /'
exit "$status"
