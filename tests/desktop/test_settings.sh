#!/usr/bin/env bash
# What the desktop keeps between runs, and the keys of the window, under a
# window manager (openbox) on a 1920 x 1080 screen, with a home of its own:
# Alt+Enter, then a start without options: fullscreen; a resized window comes
# back at its size; Ctrl+Down turns the volume down, reaches no game and is
# kept; --scale 3 comes down to a window whose frame is on the screen (and
# is not saved); a damaged settings file: the window still opens, stderr
# names the file and line, veklija.conf.bad holds the old bytes and a good
# file is in its place; an unreadable one is left alone; F12 writes the
# headless shot's very PNG pixels into the pictures folder of user-dirs.dirs,
# and a folder it cannot write says so and the game plays on; Esc on the
# title: the process ends within 200 ms of the window going.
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
require_tools xdotool xprop xwininfo convert identify python3 openbox

conf="$XDG_CONFIG_HOME/veklija/veklija.conf"
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry/{print $2}'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }
expect_geometry() {  # WxH WHAT
    wait_until geometry_is "$1"; check $? "$2 (the window is $(geometry))"
}
setting() { sed -n "s/^$1 = //p" "$conf" 2>/dev/null; }
setting_is() { [ "$(setting "$1")" = "$2" ]; }
expect_setting() {  # NAME VALUE WHAT
    wait_until setting_is "$1" "$2"; check $? "$3 ($1 = $(setting "$1"))"
}
said() { file_has "$work/stderr" "$1"; }
# The window's frame, title bar included, lies on the 1920 x 1080 screen
# (sets frame to where it is). The window manager places it a moment after
# the window is mapped or resized: waited for.
frame_on_screen() {
    local x y w h left right top bottom
    x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/{print $4}')
    y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/{print $4}')
    w=$(xwininfo -id "$window" | awk '/Width:/{print $2}')
    h=$(xwininfo -id "$window" | awk '/Height:/{print $2}')
    IFS=', ' read -r left right top bottom < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //')
    frame="$((x - left)),$((y - top)) to $((x + w + right)),$((y + h + bottom))"
    [ -n "$top" ] && [ "$((y - top))" -ge 0 ] && [ "$((x - left))" -ge 0 ] &&
        [ "$((x + w + right))" -le 1920 ] && [ "$((y + h + bottom))" -le 1080 ]
}
on_screen() {  # WHAT
    wait_until frame_on_screen; check $? "$1: the frame from $frame is on the screen"
}
alt_enter() { xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key alt+Return; }

start_xvfb 1920x1080
start_wm

echo "--- --scale 3 on a 1920 x 1080 screen"
start_game -- --scale 3
expect_geometry 1280x960 "the window comes down to 2x"
on_screen "--scale 3"
alt_enter
expect_geometry 1920x1080 "Alt+Enter goes fullscreen"
alt_enter
expect_geometry 1280x960 "back from fullscreen at 2x"
on_screen "back from fullscreen"
xdotool windowsize --sync "$window" 1900 1070
on_screen "resized past the screen"
finish_game
rm -f "$conf"

echo "--- Alt+Enter is kept"
start_game
[ ! -e "$conf" ]; check $? "a start without changes writes no settings"
alt_enter
expect_setting fullscreen yes "Alt+Enter saved fullscreen"
finish_game
start_game
expect_geometry 1920x1080 "the next start is fullscreen"
alt_enter
expect_setting fullscreen no "Alt+Enter back saved the window"
expect_geometry 1280x960 "and the window is back at its size"
finish_game

echo "--- a resized window comes back at its size"
start_game
xdotool windowsize --sync "$window" 1000 760
expect_setting window_width 1000 "the resized width is kept"
expect_setting window_height 760 "the resized height is kept"
finish_game
start_game
expect_geometry 1000x760 "the next start has that size"
finish_game
start_game -- --scale 1
expect_geometry 640x480 "--scale wins for its run"
finish_game
[ "$(setting window_width)x$(setting window_height)" = 1000x760 ]; check $? "and is not saved"

echo "--- Ctrl+Down: the volume, not the game's"
start_game
mark_trace
xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key ctrl+Down ctrl+Down
expect_setting volume 80 "two Ctrl+Down make the volume 80"
wait_until said '^veklija: volume 80%$'; check $? "and say so"
# That no key reached the game: counted up to a pointer move traced after them.
trace_barrier
! since_mark | grep -q '^key'; check $? "the game got no key"
finish_game
start_game -- --volume 30
xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key ctrl+Up
expect_setting volume 40 "Ctrl+Up from --volume 30 keeps 40 (a change in the window)"
finish_game

echo "--- a damaged settings file"
printf 'fullscreen = no\nvolume = loud\nwindow_width = 900\nwindow_height = 700\n' >"$conf"
cp "$conf" "$work/damaged"
start_game
expect_geometry 900x700 "the window opens with what could be read"
wait_until said "^veklija: $conf:2: bad value for volume: 'loud'"; check $? "stderr names the file and the line: $(head -1 "$work/stderr")"
[ "$(grep -c "$conf" "$work/stderr")" -eq 1 ]; check $? "in one line"
wait_until cmp -s "$work/damaged" "$conf.bad"; check $? "veklija.conf.bad holds the old bytes"
wait_until eval '[ "$(setting volume)" = 100 ] && [ "$(setting window_width)" = 900 ]'; check $? "a good file is in its place, the bad value at its default"
finish_game
if [ "$(id -u)" -ne 0 ]; then
    chmod 000 "$conf"; cp "$conf.bad" "$work/bad-before" 2>/dev/null
    start_game
    wait_until said "cannot read the settings $conf"; check $? "an unreadable file is said"
    finish_game
    chmod 600 "$conf"
    [ "$(setting window_width)" = 900 ]; check $? "and left as it was"
fi
printf 'fullscreen = yes\n' >"$work/other.conf"
start_game -- --config "$work/other.conf"
expect_geometry 1920x1080 "--config reads the file it names"
alt_enter
wait_until file_has_line "$work/other.conf" 'fullscreen = no'; check $? "and keeps changes there"
finish_game
start_game -- --no-config
expect_geometry 1280x960 "--no-config starts as new"
xdotool windowsize --sync "$window" 800 600
# Nothing to wait for in what is not saved: the program's own end is the
# bound (it would save a change by then), and the window took the size first.
expect_geometry 800x600 "the window takes 800 x 600"
finish_game
[ "$(setting window_width)" = 900 ]; check $? "and saves nothing"

echo "--- F12: the picture"
printf 'wait 30\nshot %s/reference.png\nwait 1\n' "$work" >"$work/title.script"
"$headless" "$work/title.script" || { echo "FAIL: the headless runner failed"; exit 1; }
printf 'XDG_PICTURES_DIR="$HOME/Bilder"\n' >"$XDG_CONFIG_HOME/user-dirs.dirs"
start_game
mark_trace
xdotool mousemove --window "$window" 600 400
await "the pointer's move to be traced" eval 'since_mark | grep -q "^pointer "'
xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key F12
saved_pictures() { grep -c '^veklija: picture saved as ' "$work/stderr"; }
wait_until eval '[ "$(saved_pictures)" -ge 1 ]'
picture="$(sed -n 's/^veklija: picture saved as //p' "$work/stderr" | tail -1)"
case "$picture" in "$HOME/Bilder/Veklija/veklija-"*.png) check 0 "F12 says where: $picture" ;; *) check 1 "F12 says where: '$picture'" ;; esac
[ "$(identify -format '%w %h %[type]' "$picture" 2>/dev/null)" = "640 480 Palette" ]; check $? "a 640 x 480 paletted PNG"
cmp -s <(convert "$picture" -depth 8 rgb:-) <(convert "$work/reference.png" -depth 8 rgb:-); check $? "the headless shot's very pixels, no pointer"
trace_barrier   # no key: counted up to a pointer move traced after F12
! since_mark | grep -q '^key'; check $? "the game got no key"
xdotool key F12
wait_until eval '[ "$(saved_pictures)" -ge 2 ]'
[ "$(find "$HOME/Bilder/Veklija" -type f | wc -l)" -eq 2 ]; check $? "a second picture does not replace the first"
rm -rf "$HOME/Bilder/Veklija"; : >"$HOME/Bilder/Veklija"   # a file where the folder would be
xdotool key F12
wait_until said '^veklija: the picture is not saved: '; check $? "a folder it cannot make is said: $(grep 'not saved' "$work/stderr")"
mark_trace; xdotool key x
wait_until traced_since_mark 'key 120'; check $? "and the game plays on"
finish_game

echo "--- Esc on the title: the process ends within 200 ms of the window going"
worst=0
for i in 1 2 3 4 5; do
    start_game
    xdotool windowfocus --sync "$window" 2>/dev/null
    python3 "$here/quit_timing.py" "$window" "$game_pid" --key Escape >"$work/timing" || failures=$((failures + 1))
    wait "$game_pid"; rc=$?; game_pid=""
    gone=$(awk '$1 == "window" {print $2}' "$work/timing"); ended=$(awk '$1 == "exit" {print $2}' "$work/timing")
    after=$(python3 -c "print(round($ended - $gone))" 2>/dev/null || echo 9999)
    echo "      Esc $i: the window went after $gone ms, the process $after ms later (exit code $rc)"
    [ "$rc" -eq 0 ] || failures=$((failures + 1))
    [ "$after" -gt "$worst" ] && worst=$after
done
[ "$worst" -le 200 ]; check $? "at most $worst ms from the window going to the process's end"

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
