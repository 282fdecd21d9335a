#!/usr/bin/env bash
# A recording reaches its file within a second of wall time whatever the game
# does. On the title screen the game sleeps until input comes and virtual
# time stands still, yet the moves made there are in the file while it
# waits, and a SIGKILL then loses none of them; a disk that fills up is told
# while the game goes on, not at the close (on a small tmpfs of a private
# mount namespace, never the real disk).
set -u
game="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool python3 unshare
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
start_xvfb 1024x768

# --- moves on the title screen, then a SIGKILL ---------------------------------
start_game -- --record "$work/rec.txt"
find_picture
moves=()
for i in $(seq 1 40); do
    x=$((100 + 7 * i)) y=$((80 + 5 * i))
    point "$x" "$y"
    moves+=("move $x $y")
done
all_recorded() {
    local m
    for m in "${moves[@]}"; do grep -qxF -- "$m" "$work/rec.txt" || return 1; done
}
started=$SECONDS
wait_until all_recorded
check $? "the 40 moves made on the title screen are in the recording while the game waits ($((SECONDS - started)) s)"
kill -0 "$game_pid" 2>/dev/null
check $? "the game was still running on its title screen"
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null
game_pid=""
all_recorded
check $? "a SIGKILL then loses none of them"
[ "$(tail -c 1 "$work/rec.txt" | od -An -c | tr -d ' ')" = '\n' ]
check $? "the file ends with a whole line"

# --- a disk that fills up, told while the game goes on --------------------------
# Two pages of tmpfs: the set-up fits, the moves do not.
mkdir "$work/small"
# shellcheck disable=SC2016 # expanded by the namespace's own shell
launcher=(unshare -rm bash -c 'mount -t tmpfs -o size=8k tmpfs "$1" && shift && exec "$@"' _ "$work/small")
start_game -- --record "$work/small/rec.txt"
find_picture
python3 "$here/flood_pointer.py" "$((left + 10 * scale))" "$((top + 10 * scale))" "$((600 * scale))" \
    "$((400 * scale))" 3000
told() { grep -qF -- "cannot write the recording $work/small/rec.txt: No space left on device" "$work/stderr"; }
wait_until told
check $? "a full disk is told while the game runs ($(head -c 300 "$work/stderr" | tr '\n' ';'))"
kill -0 "$game_pid" 2>/dev/null
check $? "and the game goes on"
python3 "$here/close_window.py" "$window"
rc=0
wait_until process_gone "$game_pid" || kill -KILL "$game_pid"
wait "$game_pid"; rc=$?
game_pid=""
[ "$rc" -eq 2 ]
check $? "closing the window then ends it with exit code 2, the recording incomplete ($rc)"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
