#!/usr/bin/env bash
# The title screen's cost with a game controller plugged in: the real game
# under Xvfb (SDL_AUDIODRIVER=dummy) through veklija-pad-player, whose
# virtual pad is plugged once the window is up; then the CPU and the
# wake-ups of the whole process over 20 s, from /proc/PID/task/*/schedstat.
# A virtual pad has no device node, so this is the polled case; a real
# pad's node is slept in. Not a test: it prints figures.
#
#   scripts/measure-pad-idle.sh [path/to/veklija-pad-player, default build/veklija-pad-player]
set -euo pipefail
cd "$(dirname "$0")/.."
player="${1:-build/veklija-pad-player}"
[ -x "$player" ] || { echo "no pad player at $player (build the tests first)"; exit 1; }
work="$(mktemp -d)"
. tests/desktop/xvfb.sh
pid=""
cleanup() {
    exec 5>&- 2>/dev/null || true
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    stop_xvfb || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb 1600x1200
export SDL_AUDIODRIVER=dummy
mkfifo "$work/pad"
"$player" "$work/pad" >/dev/null 2>&1 &
pid=$!
exec 5>"$work/pad"
for _ in $(seq 1 100); do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && break
    sleep 0.1
done
echo plug >&5
sleep 5
totals() {
    local cpu=0 wakes=0 a c
    for f in /proc/"$pid"/task/*/schedstat; do
        read -r a _ c <"$f"
        cpu=$((cpu + a)); wakes=$((wakes + c))
    done
    echo "$cpu $wakes"
}
read -r cpu0 wakes0 < <(totals); start=$(date +%s.%N)
sleep 20
read -r cpu1 wakes1 < <(totals); end=$(date +%s.%N)
python3 -c "d = $end - $start; print('title screen with a pad plugged in, 20 s: %.2f %% of one core, %.1f wake-ups a second' % (($cpu1 - $cpu0) / 1e9 / d * 100, ($wakes1 - $wakes0) / d))"
