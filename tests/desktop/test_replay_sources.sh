#!/usr/bin/env bash
# What the desktop's --replay and veklija-headless read, and what it sets up:
# a directory, /dev/zero, a NUL byte, an endless line and a cut recording get
# the same clear answer from both (exit 2, nothing run); a recording's
# adapter, heap and damaged tables set up the window's PC as the runner's;
# a script whose time would pass the limit is refused; a script writes its
# shots and states only in the current folder or its own unless allowed;
# and a display with no active output is named for what it is.
set -u
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
headless="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xrandr python3
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
start_xvfb 1024x768
desktop() { timeout 20 "$game" --no-sound "$@" >"$work/out" 2>"$work/err"; }
runner() { timeout 20 "$headless" "$@" >"$work/out" 2>"$work/err"; }
has() { grep -qF -- "$1" "$work/err"; }

# --- bad sources: the same error on both ------------------------------------------
header="$(printf '# veklija 1.0 recording\ntime 1000.000000\nmouse 3\nadapter vga\n')"
printf 'wait 1\nkey a\0b\nwait 1\n' >"$work/nul.txt"
{ printf 'wait 1\ntype '; head -c 10000 /dev/zero | tr '\0' x; printf '\n'; } >"$work/long.txt"
printf '%s\nat 100000\nmove 1 2\nat 200000\nmove 33' "$header" >"$work/cut.rec"
while read -r source message; do
    desktop --replay "$source"; rc=$?
    check $((rc != 2)) "--replay $source: exit 2 (got $rc)"
    check "$(has "$message"; echo $?)" "--replay $source: says '$message' ($(head -c 120 "$work/err"))"
    runner "$source"; rc=$?
    check $((rc != 2)) "veklija-headless $source: exit 2 (got $rc)"
    check "$(has "$message"; echo $?)" "veklija-headless $source: says '$message' ($(head -c 120 "$work/err"))"
done <<EOF2
$work cannot read $work: it is a folder
/dev/zero /dev/zero:1: a NUL byte
$work/nul.txt nul.txt:2: a NUL byte
$work/long.txt long.txt:2: the line is longer than 4096 bytes
EOF2

# A recording cut while it was written loses only its unfinished last line.
runner --dev-log "$work/cut.log" "$work/cut.rec"; rc=$?
check "$rc" "veklija-headless plays a recording cut inside 'move 33' ($(head -c 120 "$work/err"))"
check "$(has "cut.rec:8: note: the recording's last line is unfinished"; echo $?)" "and notes the line left out"
# (A cut inside 'code 32' reading 'code 3': tests/script_reader_test.cpp, CutRecording.)

# A hand-written script without a last newline still runs its last line.
printf 'wait 5\nstate last.json' >"$work/nonl.txt"
(cd "$work" && timeout 20 "$headless" nonl.txt >/dev/null 2>"$work/err"); rc=$?
check "$([ $rc -eq 0 ] && [ -s "$work/last.json" ]; echo $?)" "a script's last line without a newline runs"

# --- the recording's set-up is the window's PC ------------------------------------
while IFS='|' read -r setup want; do
    printf '# veklija 1.0 recording\n%s\nwait 30\n' "$setup" >"$work/setup.rec"
    runner "$work/setup.rec"; want_rc=$?
    head -1 "$work/out" >"$work/runner.out"
    desktop --replay "$work/setup.rec"; rc=$?
    check $((rc != want_rc)) "--replay with '$setup' ends as the runner does (exit $rc, the runner's $want_rc)"
    check "$(head -1 "$work/out" | cmp -s - "$work/runner.out"; echo $?)" \
        "--replay with '$setup' says what the runner says ($(head -1 "$work/out"))"
    check $((want_rc != want)) "the runner's exit with '$setup' is $want"
done <<EOF2
adapter none|1
adapter ega|1
damage small|1
adapter vga|0
EOF2

# A small heap: the pause finds no memory for its box, so no box is drawn;
# the window's frames are the runner's.
printf '# veklija 1.0 recording\nheap 1000\nwait 30\nkey Enter\nwait 60\nkey Tab\nwait 60\n' >"$work/heap.rec"
runner --dev-log "$work/heap.hlog" "$work/heap.rec"
printf '# veklija 1.0 recording\nwait 30\nkey Enter\nwait 60\nkey Tab\nwait 60\n' >"$work/roomy.rec"
runner --dev-log "$work/roomy.hlog" "$work/roomy.rec"
check "$(cmp -s "$work/heap.hlog" "$work/roomy.hlog"; echo $((! $?)))" "the runner's pause differs with 'heap 1000'"
desktop --replay "$work/heap.rec" --dev-log "$work/heap.dlog"; rc=$?
check "$rc" "--replay with 'heap 1000' ends well"
check "$(cmp -s "$work/heap.hlog" "$work/heap.dlog"; echo $?)" \
    "--replay with 'heap 1000' presents the runner's $(grep -c '^frame' "$work/heap.hlog") frames"

# --- time and paths -----------------------------------------------------------------
for _ in $(seq 1 40); do echo "wait 1892160000"; done >"$work/years.txt"
runner "$work/years.txt"; rc=$?
check $((rc != 2)) "waits past the longest run are refused (exit $rc)"
check "$(has "years.txt:32: the script's time passes 1000000000 seconds"; echo $?)" "at the line that passes it"

mkdir -p "$work/run/own" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/run/away"
printf 'shot %s/elsewhere/a.png\nstate away/b.json\nshot /tmp/veklija-anywhere-%s.png\nshot in-cwd.png\nstate own/in-own.json\n' \
    "$work" $$ >"$work/run/own/s.txt"
(cd "$work/run" && timeout 20 "$headless" own/s.txt >/dev/null 2>"$work/err"); rc=$?
check $((rc != 2)) "a script writing outside its folders is refused (exit $rc)"
check "$([ -z "$(ls -A "$work/elsewhere")" ] && [ ! -e /tmp/veklija-anywhere-$$.png ] && [ ! -e "$work/run/in-cwd.png" ]; echo $?)" \
    "nothing of it runs"
for line in 1 2 3; do check "$(has "own/s.txt:$line: refused"; echo $?)" "line $line is told"; done
(cd "$work/run" && timeout 20 "$headless" --allow-any-path own/s.txt >/dev/null 2>"$work/err"); rc=$?
check "$([ $rc -eq 2 ] && [ -z "$(ls -A "$work/elsewhere")" ]; echo $?)" "--allow-any-path still refuses a link (exit $rc)"
check "$(has "own/s.txt:2: refused"; echo $?)" "at its line"
sed -i 2d "$work/run/own/s.txt"
(cd "$work/run" && timeout 20 "$headless" --allow-any-path own/s.txt >/dev/null 2>"$work/err"); rc=$?
check "$([ $rc -eq 0 ] && [ -e "$work/elsewhere/a.png" ] && [ -e /tmp/veklija-anywhere-$$.png ]; echo $?)" \
    "--allow-any-path writes them (exit $rc)"
rm -f /tmp/veklija-anywhere-$$.png
printf 'shot near.png\n' >"$work/rel.txt"
(cd "$work/run" && timeout 20 "$headless" --output-dir "$work/elsewhere" ../rel.txt >/dev/null 2>"$work/err"); rc=$?
check "$([ $rc -eq 0 ] && [ -s "$work/elsewhere/near.png" ]; echo $?)" "--output-dir DIR takes a relative shot (exit $rc)"

# --- a display with every output off -----------------------------------------------
output="$(xrandr | awk '/ connected/ {print $1; exit}')"
xrandr --output "$output" --off 2>/dev/null
desktop; rc=$?
check $((rc != 1)) "with no active output the start fails (exit $rc)"
check "$(has "no screen turned on"; echo $?)" "and says the display has no screen on ($(head -c 150 "$work/err"))"
check "$(has "unset or unreachable"; echo $((! $?)))" "not that it is unset or unreachable"

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
