#!/usr/bin/env bash
# The picture on a 1366 x 768, a 1920 x 1080 and a 2560 x 1440 screen under a
# window manager (openbox; fullscreen needs one under Xvfb): fullscreen fills
# the largest 4:3 area, sharply where it is no whole multiple and exactly
# where it is; the pointer maps through it; Alt+Enter goes back to the
# window at its starting size (whole multiples) and to fullscreen again; a
# window much wider than tall is filled sharply, or by a whole multiple with
# --integer. Crispness is measured on the pixels (scaling_check.py). Each
# start is a first one: the settings an earlier start kept (its Alt+Enter,
# its resize) are forgotten.
set -u
game="$1"
headless="$2"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
wm_pid=""
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; cleanup' EXIT
require_tools xdotool xprop import convert identify python3 openbox

printf 'wait 30\nshot %s/reference.png\nwait 1\n' "$work" >"$work/title.script"
"$headless" "$work/title.script" || { echo "FAIL: the headless runner failed"; exit 1; }

fail() { echo "FAIL: $1"; failures=$((failures + 1)); }
geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/{print $2}'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
expect_geometry() {  # WxH, waited for (a busy machine is slow to go fullscreen)
    wait_until geometry_is "$1" || fail "the window is $(geometry), not $1"
}
# X Y W H: the shot measured against the reference, grabbed again until it
# passes (a busy machine redraws late).
picture_passes() {
    import -window "$window" "$work/shot.png" &&
        python3 "$here/scaling_check.py" "$work/shot.png" "$work/reference.png" "$@" >"$work/check.out"
}
picture() {
    wait_until picture_passes "$@" || failures=$((failures + 1))
    cat "$work/check.out"
}
pointer_at() {  # window x y -> screen pixel x y
    mark_trace
    xdotool mousemove --window "$window" "$1" "$2"
    expect_trace "pointer $3 $4" || true
}
alt_enter() { xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key alt+Return; }
first_start() { rm -rf "$XDG_CONFIG_HOME/veklija"; start_game "$@"; }

run_screen() {  # WxH fullscreen:X,Y,W,H window:WxH
    local screen="$1" full="$2" windowed="$3"
    local X Y W H
    IFS=, read -r X Y W H <<<"$full"
    echo "=== a $screen screen"
    start_xvfb "$screen"
    start_wm
    first_start -- --fullscreen
    expect_geometry "$screen"
    echo "--- fullscreen"
    # The pointer where the pictures expect it: a motion that came while the
    # window was still growing may have placed it by the window's old size.
    pointer_at "$((X + W / 2))" "$((Y + H / 2))" 320 240
    picture "$X" "$Y" "$W" "$H"
    pointer_at "$X" "$Y" 0 0
    pointer_at "$((X + W - 1))" "$((Y + H - 1))" 639 479
    pointer_at "$((X + W / 2))" "$((Y + H / 2))" 320 240
    pointer_at "$((X + (W * 101 + W / 2) / 640))" "$((Y + (H * 53 + H / 2) / 480))" 101 53
    [ "$X" -gt 0 ] && pointer_at "$((X / 2))" "$((Y + H / 2))" 0 240   # on the border: the edge
    pointer_at "$((X + W / 2))" "$((Y + H / 2))" 320 240               # back where the shots expect it
    echo "--- Alt+Enter: the window at its starting size"
    alt_enter
    expect_geometry "$windowed"
    local ww="${windowed%x*}" wh="${windowed#*x}"
    pointer_at "$((ww / 2))" "$((wh / 2))" 320 240
    picture 0 0 "$ww" "$wh"
    echo "--- Alt+Enter: fullscreen again"
    alt_enter
    expect_geometry "$screen"
    pointer_at "$((X + W / 2))" "$((Y + H / 2))" 320 240
    picture "$X" "$Y" "$W" "$H"
    finish_game
    kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; wm_pid=""
    stop_xvfb
    rm -f "$work/displayfd"
}

run_screen 1366x768 171,0,1024,768 640x480
run_screen 1920x1080 240,0,1440,1080 1280x960
run_screen 2560x1440 320,0,1920,1440 1280x960

echo "=== windows on a 1920 x 1080 screen"
start_xvfb 1920x1080
start_wm
first_start -- --scale 1
expect_geometry 640x480
pointer_at 320 240 320 240
picture 0 0 640 480
echo "--- 1500 x 700: sharp, as tall as the window"
xdotool windowsize --sync "$window" 1500 700
picture 283 0 933 700
pointer_at 283 0 0 0
pointer_at 1215 699 639 479
finish_game
rm -f "$work/displayfd"
echo "--- the same with --integer: 1x with borders"
first_start -- --integer --scale 1
xdotool windowsize --sync "$window" 1500 700
pointer_at 750 350 320 240
picture 430 110 640 480
pointer_at 430 110 0 0
finish_game
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
