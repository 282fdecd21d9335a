#!/usr/bin/env bash
# Watching a recording as a player: a scripted game of about 23 s replayed in
# the real window under Xvfb. Watched straight, it shows the headless run's
# frames; jumped on and back (Right, Left: back runs it again from its start,
# unseen), paused and sped up, its last run from the start shows the very
# same frames, line for line in the developer log (every frame's hash at its
# virtual time), and it ends in the same state; at 16x it takes about a
# sixteenth of its length; the title shows where it is, its length and the
# speed, and stands still while paused; on a title screen that waits for
# the recording's next key the title moves on, and Esc ends the replay
# with 0, as closing the window does.
set -u
game="$1"
headless="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool python3
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
title() { xdotool getwindowname "$window" 2>/dev/null; }
# shellcheck disable=SC2053 # the right side is a pattern
title_is() { [[ "$(title)" == $1 ]]; }
# after KEY PATTERN: presses KEY and waits for the title to match PATTERN.
after() { xdotool key "$1"; wait_until title_is "$2"; }
ends_by_itself() {  # SECONDS
    wait_limit_s=$1 wait_until process_gone "$game_pid" || { echo "FAIL  the replay did not end"; kill -KILL "$game_pid"; failures=$((failures + 1)); }
    wait "$game_pid"; local rc=$?; game_pid=""
    return $rc
}
# The log's last run from the start: what follows the last time it went back.
last_run() {
    awk '{ t = $2 + 0; if (t < prev) { n = 0 } prev = t; line[++n] = $0 } END { for (i = 1; i <= n; i++) print line[i] }' "$1"
}

# A game of keys every ten frames, from the title screen on.
{
    echo "wait 30"; echo "key Enter"; echo "wait 30"
    keys=(Left Space Right Right Space Down Space Up Left Space)
    for i in $(seq 0 129); do echo "wait 10"; echo "key ${keys[$((i % 10))]}"; done
} >"$work/game.rec"
"$headless" --summary --dev-log "$work/headless.log" "$work/game.rec" >"$work/summary" 2>/dev/null
check $? "the headless run of the recording"
length_ms=$(awk '$1 == "length_ms" {print int($2)}' "$work/summary")
echo "      the recording is $length_ms ms long"

start_xvfb 1600x1200

echo "--- watched straight"
start_game SDL_AUDIODRIVER=dummy -- --replay "$work/game.rec" --dev-log "$work/straight.log"
case "$(title)" in "Veklija - 0:0"?" / 0:22, 1x") check 0 "the title: $(title)" ;; *) check 1 "the title: '$(title)'" ;; esac
ends_by_itself 40; check $? "it ends by itself with 0"
cmp -s "$work/straight.log" "$work/headless.log"; check $? "the headless run's $(grep -c '^frame' "$work/straight.log") frames"

echo "--- jumped on and back, paused, faster"
start_game SDL_AUDIODRIVER=dummy -- --replay "$work/game.rec" --dev-log "$work/jumped.log"
after Right "Veklija - 0:1? / 0:22, 1x"
t1="$(title)"
after Right "Veklija - 0:2? / 0:22, 1x"
t2="$(title)"
after Left "Veklija - 0:1? / 0:22, 1x"
t3="$(title)"
case "$t1|$t2|$t3" in
    "Veklija - 0:1"?" / 0:22, 1x|Veklija - 0:2"?" / 0:22, 1x|Veklija - 0:1"?" / 0:22, 1x") check 0 "on, on, back: $t1; $t2; $t3" ;;
    *) check 1 "on, on, back: '$t1'; '$t2'; '$t3'" ;;
esac
after Left "Veklija - 0:0? / 0:22, 1x"
after Right "Veklija - 0:1? / 0:22, 1x"
after space "*, paused"
p1="$(title)"; sleep 1; p2="$(title)"   # a second of wall time, paused
[ "$p1" = "$p2" ] && case "$p1" in *", paused") true ;; *) false ;; esac
check $? "paused, the title stands still: $p1"
xdotool key space
xdotool key --delay 30 plus plus minus plus
wait_until title_is "*, 4x"
case "$(title)" in *", 4x") check 0 "faster: $(title)" ;; *) check 1 "faster: '$(title)'" ;; esac
ends_by_itself 40; check $? "it ends by itself with 0"
[ "$(last_run "$work/jumped.log" | grep -c .)" -lt "$(grep -c . "$work/jumped.log")" ]
check $? "it ran again from its start ($(grep -c . "$work/jumped.log") log lines)"
cmp -s <(last_run "$work/jumped.log") "$work/straight.log"
check $? "its last run from the start shows the straight replay's frames, line for line"
[ "$(tail -1 "$work/jumped.log")" = "$(tail -1 "$work/straight.log")" ]
check $? "and ends on the same frame: $(tail -1 "$work/jumped.log")"

echo "--- at 16x"
: >"$work/trace"
SDL_AUDIODRIVER=dummy "$game" --replay "$work/game.rec" --dev-log "$work/fast.log" >"$work/stdout" 2>"$work/stderr" &
game_pid=$!
window="$(wait_for_window)" || { echo "FAIL: no window appeared"; exit 1; }
start_ns=$(date +%s%N)
xdotool key --delay 10 plus plus plus plus
wait_until title_is "*, 16x"
case "$(title)" in *", 16x") check 0 "the title: $(title)" ;; *) check 1 "the title: '$(title)'" ;; esac
ends_by_itself 40; check $? "it ends by itself with 0"
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
sixteenth=$((length_ms / 16))
echo "      $elapsed_ms ms for $length_ms ms of recording, a sixteenth of it is $sixteenth ms"
[ "$elapsed_ms" -ge $((sixteenth * 8 / 10)) ] && [ "$elapsed_ms" -le $((sixteenth * 3 / 2 + 300)) ]
check $? "about a sixteenth of the time"
cmp -s "$work/fast.log" "$work/straight.log"; check $? "the same frames at 16x"

echo "--- the title moves while the title screen waits; Esc ends it"
# 20 s on the title screen before the recording's one key.
{ echo "wait 1200"; echo "key Enter"; echo "wait 60"; } >"$work/title.rec"
start_game SDL_AUDIODRIVER=dummy -- --replay "$work/title.rec"
wait_until title_is "Veklija - 0:0[2-9] / 0:21, 1x"
check $? "the title moves on while the game only polls: $(title)"
xdotool key Escape
ends_by_itself 10; check $? "Esc ends it with 0"

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
