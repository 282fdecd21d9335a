#!/usr/bin/env bash
# shellcheck disable=SC2154 # zip_dir, windows_game and windows_headless are set by windows.sh
# Where veklija.exe's messages go, under Wine in Xvfb. Started with standard
# streams (from a console, or redirected) it writes to them and shows no
# box. Started as Explorer starts it (`start /unix`: no standard handles at
# all), a start-up failure shows its message in a box and ends with its exit
# code once the box is closed, while a normal run shows the game and no box.
# Nothing is ever written beside the program.
#   test_wine_messages.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR [LINUX_GAME]
set -u
zip="$1"
windows_tests="$(cd "$(dirname "$0")" && pwd)"
here="$windows_tests/../desktop"
work="$(mktemp -d)"
failures=0
# shellcheck source=../desktop/xvfb.sh
. "$here/xvfb.sh"
# shellcheck source=windows.sh
. "$windows_tests/windows.sh"
trap 'cleanup; stop_wine' EXIT
require_tools xdotool import python3
unpack_zip "$zip"
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
start_xvfb 1024x768
start_wine "$3"
before="$(ls -A "$zip_dir")"

echo "--- with standard streams"
version="$(sed -n 's/^project(veklija VERSION \([0-9.]*\).*/\1/p' "$windows_tests/../../CMakeLists.txt")"
wine "$windows_game" --version >"$work/version" 2>"$work/err"; rc=$?
out="$(tr -d '\r' <"$work/version")"  # a console's line ends
[ "$rc" -eq 0 ] && [ "$out" = "veklija $version" ]
check $? "--version answers on standard output ($out), exit code $rc"
out="$(wine cmd /c "$(windows_path "$windows_game") --scale 99" 2>&1)"; rc=$?
[ "$rc" -eq 2 ] && [[ "$out" == *"--scale"* ]]
check $? "from cmd, a bad option is told on the console ($out), exit code $rc"
xdotool search --name '^Veklija$' >/dev/null 2>&1
[ $? -ne 0 ]
check $? "and no window or box appeared"

echo "--- messages in this system's words"
help="$(wine "$windows_game" --help 2>&1 | tr -d '\r')"
[[ "$help" == *'Settings last in %APPDATA%\Veklija\veklija.conf;'* ]] && [[ "$help" != *XDG* ]]
check $? "--help names the settings place of Windows, not of Linux"
mkdir "$work/a folder"
said="$(wine "$windows_game" --replay "$(windows_path "$work/a folder")" 2>&1 | tr -d '\r')"
[[ "$said" == *": it is a folder"* ]]
check $? "a folder given to --replay is a folder ($said)"
mkdir "$work/pictures.png"  # a script's word holds no space
printf 'wait 1\nshot %s\n' "$(windows_path "$work/pictures.png")" >"$work/shot_folder.txt"
said="$(wine "$windows_headless" "$(windows_path "$work/shot_folder.txt")" 2>&1 | tr -d '\r')"
[[ "$said" == *"refused $(windows_path "$work/pictures.png"): it is a folder"* ]]
check $? "a shot written over a folder is a folder ($said)"
long_name="$work/$(printf 'n%.0s' $(seq 1 300)).png"
printf 'wait 1\nshot %s\n' "$(windows_path "$long_name")" >"$work/shot_long.txt"
said="$(wine "$windows_headless" "$(windows_path "$work/shot_long.txt")" 2>&1 | tr -d '\r')"
[[ "$said" == *": the name is too long"* ]]
check $? "a name of 300 characters is too long ($(printf '%s' "$said" | tail -c 40))"

echo "--- as Explorer starts it: no standard handles"
wine start /wait /unix "$windows_game" --scale 99 >/dev/null 2>&1 &
starter=$!
box="$(wait_for_window)"
[ -n "$box" ]
check $? "a bad option shows a box"
if [ -n "$box" ]; then
    size="$(window_size "$box")"
    [ "$size" != "1280x960" ] && [ "$size" != "640x480" ]
    check $? "the box is not the game's window ($size)"
    # Still there, its program with it, once the box has drawn its message.
    wine_wait "the box's message drawn" window_painted "$box"
    import -window "$box" "$work/box.png"
    kill -0 "$starter" 2>/dev/null && [ -n "$(window_size "$box")" ]
    check $? "the program waits for the box to be closed"
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
fi
rc=0
if wine_wait "the program to end once its box is closed" process_gone "$starter"; then wait "$starter"; rc=$?
else kill "$starter"; rc=-1; fi
[ "$rc" -eq 2 ]
check $? "closing the box ends it with the bad option's exit code 2 ($rc)"

wine start /wait /unix "$windows_game" >/dev/null 2>&1 &
starter=$!
window="$(wait_for_window)"
size="$(window_size "$window")"
[ "$size" = "1280x960" ] || [ "$size" = "640x480" ]
check $? "a normal start shows the game ($size)"
# Esc once the game has drawn its title screen into the window.
wine_wait "the game's first picture" window_painted "$window"
xdotool windowfocus --sync "$window" 2>/dev/null; xdotool key --window "$window" Escape
if ! wine_wait "the program to end after Esc" process_gone "$starter"; then
    echo "FAIL  Esc did not end it (a box left behind?)"; kill "$starter"
else
    wait "$starter"; rc=$?
    [ "$rc" -eq 0 ]
    check $? "Esc ends it with exit code 0 and no box ($rc)"
fi

echo "--- no desktop to show a window on"
# Wine's server ended, a new one started with no X display: as a Windows
# service without a desktop, the video starts but no window can be made.
stop_wine
env -u DISPLAY wine "$windows_game" >"$work/no_display_out" 2>"$work/no_display_err"; rc=$?
out="$(tr -d '\r' <"$work/no_display_out")"
[ "$rc" -eq 1 ] && [ "$out" = "Graphics Init Failure. This program requires VGA." ]
check $? "the game's own VGA line on standard output, exit code 1 ($out, $rc)"
grep -qF "veklija: no desktop to open a window on" "$work/no_display_err"
check $? "and what is missing on standard error ($(tr -d '\r' <"$work/no_display_err" | head -c 200))"

[ "$(ls -A "$zip_dir")" = "$before" ]
check $? "nothing was written beside the programs"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
