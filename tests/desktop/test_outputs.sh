#!/usr/bin/env bash
# The files a session writes as it goes (--record, --dev-log, --stats), on
# the desktop and in veklija-headless: a write that fails is said at once on
# standard error with the file's name, the session goes on, and the exit
# status is 2. A recording touches nothing before the session begins, is
# written in whole lines (a file-size limit or a SIGKILL in a flood of input
# leaves a recording the runner plays), reads whole while it is written, and
# two programs cannot record to one file at once.
set -u
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
headless="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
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
said() { grep -qF -- "$1" "$work/stderr"; }
# A failed write is said at once: the first line of a log or a recording
# is written through before anything else.

# --- before any display: a start-up that fails leaves the target alone ---------
echo precious >"$work/keep.txt"
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$game" --record keep.txt >/dev/null 2>&1)
rc=$?
check $((rc != 1)) "a start without a display exits 1 (got $rc)"
check "$([ "$(cat "$work/keep.txt")" = precious ]; echo $?)" "--record keeps an existing file when the start fails"
# (home/ is the test's own home, xvfb.sh's.)
check "$(find "$work" -mindepth 1 -maxdepth 1 ! -name keep.txt ! -name home | grep -q .; echo $((! $?)))" \
    "--record leaves no other file behind"

start_xvfb 1280x1024

close_and_wait() {  # the exit status after closing the window
    python3 "$here/close_window.py" "$window"
    await "the program to end after its window was closed" process_gone "$game_pid" || kill -KILL "$game_pid"
    wait "$game_pid"
    local rc=$?
    game_pid=""
    return $rc
}
press_and_see() {  # KEY TRACE_LINE: the session still takes input
    mark_trace
    xdotool key "$1"
    expect_trace "$2" >/dev/null
}

# --- a write that fails: said at once, the game goes on, exit 2 --------------------
for option in --record --dev-log --stats; do
    start_game -- "$option" /dev/full
    if [ "$option" != --stats ]; then
        wait_until said "cannot write"
        check $? "$option /dev/full: said while the game runs"
    fi
    press_and_see i "key 105"
    check $? "$option /dev/full: the game goes on"
    close_and_wait
    rc=$?
    check $((rc != 2)) "$option /dev/full: exit 2 at the end (got $rc)"
    check "$(said "/dev/full: No space left on device"; echo $?)" "$option /dev/full: the message names the file and the reason"
done

printf 'wait 30\nkey Esc\n' >"$work/short.txt"
"$headless" --dev-log /dev/full "$work/short.txt" >/dev/null 2>"$work/stderr"
rc=$?
check $((rc != 2)) "veklija-headless --dev-log /dev/full: exit 2 (got $rc)"
check "$(said "/dev/full: No space left on device"; echo $?)" "veklija-headless --dev-log /dev/full: said with the file's name"

# --- a file-size limit: whole lines up to it, exit 2, the runner plays it ----------
launcher=(bash -c 'ulimit -f 8; exec "$0" "$@"')
start_game -- --record "$work/limited.rec" --dev-log "$work/limited.log"
launcher=()
geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
python3 "$here/flood_pointer.py" "$X" "$Y" "$WIDTH" "$HEIGHT" 3000 500 0.3
wait_until said "limited.rec: File too large"
# The limit holds for the input trace too, so the game is seen alive by its window.
check "$(kill -0 "$game_pid" && xdotool getwindowname "$window" >/dev/null; echo $?)" \
    "a recording past the file-size limit: the game goes on"
close_and_wait
rc=$?
check $((rc != 2)) "a recording past the file-size limit: exit 2 (got $rc)"
check "$(said "limited.rec: File too large"; echo $?)" "a recording past the file-size limit: said with the file's name"
check "$([ "$(tail -c 1 "$work/limited.rec" | od -An -c | tr -d ' ')" = '\n' ]; echo $?)" \
    "a recording past the file-size limit ends with a whole line"
"$headless" --max-seconds 600 "$work/limited.rec" >/dev/null 2>"$work/replay.err"
rc=$?
check $((rc != 0 && rc != 3)) "the runner plays the limited recording (got $rc: $(head -c 200 "$work/replay.err"))"

# --- a kill in a flood, and reading while it is written ----------------------------
start_game -- --record "$work/killed.rec"
eval "$(xdotool getwindowgeometry --shell "$window")"
python3 "$here/flood_pointer.py" "$X" "$Y" "$WIDTH" "$HEIGHT" 40000 &
flood=$!
refused=0
for _ in $(seq 1 20); do
    sleep 0.15   # the reads spread over the flood, while the recording grows
    "$headless" --max-seconds 600 "$work/killed.rec" >/dev/null 2>"$work/replay.err"
    rc=$?
    [ $rc -eq 0 ] || [ $rc -eq 3 ] || refused=$((refused + 1))
done
check $((refused != 0)) "a recording read while it is written is never refused ($refused of 20 were)"
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=""
kill "$flood" 2>/dev/null
wait "$flood" 2>/dev/null
head -1 "$work/killed.rec" >"$work/header"
check "$(grep -qx '# veklija [^ ]* recording' "$work/header"; echo $?)" "a recording's first line names the program and version"
"$headless" --max-seconds 600 "$work/killed.rec" >/dev/null 2>"$work/replay.err"
rc=$?
check $((rc != 0 && rc != 3)) "a recording cut by SIGKILL in a flood plays (got $rc: $(head -c 200 "$work/replay.err"))"

# --- two programs, one file ---------------------------------------------------------
start_game -- --record "$work/shared.rec"
first_pid=$game_pid
first_window=$window
timeout 10 "$game" --record "$work/shared.rec" >/dev/null 2>"$work/stderr"
rc=$?
check $((rc != 2)) "a second program recording to the same file refuses it (exit $rc)"
check "$(said "shared.rec: it is being recorded by another program"; echo $?)" "the second says why"
game_pid=$first_pid
window=$first_window
press_and_see i "key 105"
close_and_wait
rc=$?
check $((rc != 0)) "the first records on and ends well (exit $rc)"
check "$(grep -qx 'code 105' "$work/shared.rec"; echo $?)" "the first's recording holds its key"

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
