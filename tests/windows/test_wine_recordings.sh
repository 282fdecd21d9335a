#!/usr/bin/env bash
# Recordings cross between the systems. veklija.exe under Wine records a
# session (the title, the instructions, the options, a game with destroys)
# into a folder named with non-ASCII letters, and closing its window ends it
# with exit code 0; the Linux veklija-headless runs that recording with the
# same frame hashes and speaker changes (--dev-log) as veklija.exe logged.
# A recording made by the Linux veklija runs in veklija-headless.exe with
# the frames and tones the Linux game logged. And Linux session scripts run
# in veklija-headless.exe with the same logs, shots and state files as in
# the Linux runner.
#   test_wine_recordings.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR LINUX_GAME
set -u
zip="$1"
headless="$(realpath "$2")"
windows_tests="$(cd "$(dirname "$0")" && pwd)"
here="$windows_tests/../desktop"   # for xvfb.sh's helpers
desktop="$here"
work="$(mktemp -d)"
failures=0
# shellcheck source=../desktop/xvfb.sh
. "$desktop/xvfb.sh"
# shellcheck source=windows.sh
. "$windows_tests/windows.sh"
trap 'cleanup; stop_wine' EXIT
require_tools xdotool python3 cmp
unpack_zip "$zip"
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
same_log() {  # A B
    diff "$1" "$2" >"$work/log.diff"
    local rc=$?
    [ $rc -ne 0 ] && head -5 "$work/log.diff" | sed 's/^/      /'
    return $rc
}

# The title screen as the headless runner draws it, to know it is back.
printf 'wait 30\nshot %s\nwait 10\n' "$work/title.png" >"$work/title.script"
"$headless" "$work/title.script" || { echo "FAIL: the headless runner failed"; exit 1; }
title_again() {  # POINTER_X POINTER_Y: the window shows the title screen (looked at again until it does)
    python3 "$desktop/screen_compare.py" "$window" "$work/title.png" 0 0 2 "$1" "$2" "$wine_wait_s" >"$work/title.compare"
    check $? "back at the title screen"
}

start_xvfb 1600x1200
start_wine "$3"

echo "--- a session recorded by veklija.exe, run by the Linux veklija-headless"
folder="$work/Spielstände Ä ñ Ж"
mkdir -p "$folder"
game="$windows_game"
launcher=(wine)
start_game -- --record "$(windows_path "$folder/session.txt")" --dev-log "$(windows_path "$folder/session.log")"
# Input at a player's pace (keys 80 ms apart, a button held 80 ms), each
# move and press waited for until the game has it.
point() {  # by way of the next game pixel: a move the game is told of even if the pointer was there
    mark_trace
    xdotool mousemove --window "$window" $(($1 * 2 + 3)) $(($2 * 2 + 3))
    xdotool mousemove --window "$window" $(($1 * 2 + 1)) $(($2 * 2 + 1))
    expect_trace "pointer $1 $2"
}
click() {
    point "$1" "$2"
    mark_trace
    xdotool mousedown 1; sleep 0.08; xdotool mouseup 1
    expect_trace "buttons 0"
}
keys() {  # xdotool's key names
    local last
    mark_trace
    xdotool key --delay 80 "$@"
    case "${!#}" in
    Return) last=13 ;; Escape) last=27 ;; Tab) last=9 ;; space) last=32 ;; *) last="$(printf '%d' "'${!#}")" ;;
    esac
    expect_trace "key $last"
}
point 20 20
keys i space; click 300 200; keys Return
keys o L L L L L; keys Escape   # level 6
title_again 300 200
# A game at level 6 to its end, read off the screen: destroys (each with
# its tone), the Game Over jingle, back to the title screen.
keys Return
python3 "$here/full_run_play.py" "$window" --destroys 3 --seconds 90 >"$work/play" || { cat "$work/play"; failures=$((failures + 1)); }
keys Escape   # taken once the jingle has played
title_again 20 20
finish_game
[ -s "$folder/session.txt" ] && [ -s "$folder/session.log" ]
check $? "veklija.exe wrote its recording and its log into '$(basename "$folder")'"
"$headless" --dev-log "$work/session.hlog" "$folder/session.txt" 2>"$work/session.herr"
check $? "the Linux veklija-headless runs the recording ($(grep -c '^at' "$folder/session.txt") moments of input)"
same_log "$folder/session.log" "$work/session.hlog"
check $? "the same $(grep -c '^frame' "$folder/session.log") frames and $(grep -c '^tone' "$folder/session.log") speaker changes at the same virtual times"
[ "$(grep -c '^tone' "$folder/session.log")" -ge 6 ]
check $? "the session sounded (destroys and the jingle)"

echo "--- a session recorded by the Linux veklija, run by veklija-headless.exe"
game="$(realpath "$4")"
launcher=()
start_game -- --record "$folder/linux-session.txt" --dev-log "$work/linux-session.log"
point 20 20
keys i space; click 300 200; keys Return
keys o L L L L L; keys Escape   # level 6
title_again 300 200
# A game: once blocks have come down, clicks on the bottom row destroy
# some (each with its tone); a pause.
keys Return
wine_wait "a block at rest on the bottom of every column" python3 "$windows_tests/bottom_row_filled.py" "$window"
for column in 0 1 2 3 4 5; do
    click $((203 + 39 * column + 19)) 437
    sleep 0.2  # a player's pace between clicks
done
keys Tab
sleep 0.3  # paused a moment, as a player pauses
keys Tab
finish_game
(cd "$folder" && wine "$windows_headless" --dev-log linux-session.windows.log linux-session.txt >/dev/null 2>"$work/linux-session.err")
check $? "veklija-headless.exe runs the Linux recording ($(grep -c '^at' "$folder/linux-session.txt") moments of input)"
same_log "$work/linux-session.log" "$folder/linux-session.windows.log"
check $? "the same $(grep -c '^frame' "$work/linux-session.log") frames and $(grep -c '^tone' "$work/linux-session.log") speaker changes as the Linux game logged"
[ "$(grep -c '^tone' "$work/linux-session.log")" -ge 2 ]
check $? "the Linux session sounded (destroys)"

echo "--- Linux session scripts, run by veklija-headless.exe"
# The walkthrough every headless test knows (its shots and state files in
# the folder too), and a game at level 6 left to its Game Over jingle.
cp "$windows_tests/../sessions/walkthrough.txt" "$folder/walkthrough.txt"
{
    printf 'wait 20\nkey o\n'; printf 'key L\n%.0s' 1 2 3 4 5
    printf 'key Esc\nwait 20\nkey Enter\nwait 300\nclick 300 400\nwait 60\nclick 330 430\nwait 3000\n'
    printf 'key Esc\nwait 60\nkey Esc\nwait 60\n'
} >"$folder/game.txt"
mkdir -p "$folder/linux" "$folder/windows"
for name in walkthrough game; do
    (cd "$folder/linux" && "$headless" --dev-log "$work/$name.linux.log" "../$name.txt" >/dev/null 2>"$work/$name.linux.err")
    linux_rc=$?
    (cd "$folder/windows" && wine "$windows_headless" --dev-log "$name.log" "../$name.txt" >/dev/null 2>"$work/$name.windows.err")
    windows_rc=$?
    [ "$windows_rc" -eq "$linux_rc" ]
    check $? "$name: veklija-headless.exe ends the script with the Linux runner's exit code ($windows_rc, $linux_rc)"
    same_log "$work/$name.linux.log" "$folder/windows/$name.log"
    check $? "$name: the same $(grep -c '^frame' "$work/$name.linux.log") frames and $(grep -c '^tone' "$work/$name.linux.log") speaker changes"
done
shots=0 differing=""
for linux_shot in "$folder"/linux/*.png; do
    name="$(basename "$linux_shot")"
    shots=$((shots + 1))
    # The same pixels and palette, whatever the compression.
    if ! python3 "$windows_tests/png_pixels.py" "$linux_shot" "$folder/windows/$name"; then differing="$differing $name"; fi
done
[ "$shots" -gt 3 ] && [ -z "$differing" ]
check $? "its $shots shots hold the Linux runner's pixels and palette${differing:+ (differ:$differing)}"
for state in "$folder"/linux/*.json; do
    cmp -s "$state" "$folder/windows/$(basename "$state")" || { echo "      differs: $(basename "$state")"; differing=x; }
done
[ -z "$differing" ]
check $? "its state files equal the Linux runner's byte for byte"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
