#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR disable=SC2034,SC2154  # names set and read by the sourced helpers
# The Windows programs' PNGs are compressed as Linux's are: the title screen
# shot by veklija-headless.exe under Wine, and the picture F12 saves in
# veklija.exe (into %USERPROFILE%\Pictures\Veklija), each hold the Linux
# runner's very pixels and palette in under 20,000 bytes (the title is some
# 5 KB deflated; its rows stored uncompressed take 300 KB).
#   test_wine_pictures.sh ZIP LINUX_HEADLESS BUILD_WINDOWS_DIR [LINUX_GAME]
set -u
zip="$1"
headless="$(realpath "$2")"
windows_tests="$(cd "$(dirname "$0")" && pwd)"
here="$windows_tests/../desktop"   # for xvfb.sh's helpers
work="$(mktemp -d)"
failures=0
. "$here/xvfb.sh"
. "$windows_tests/windows.sh"
picture=""
trap '[ -n "$picture" ] && rm -f "$picture" && rmdir "$(dirname "$picture")" 2>/dev/null; cleanup; stop_wine' EXIT
require_tools xdotool python3 timeout
unpack_zip "$zip"
check() {  # OK WHAT
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
largest=20000
small_and_same() {  # PNG WHAT
    local size
    size=$(stat -c %s "$1" 2>/dev/null || echo 0)
    [ "$size" -gt 0 ] && [ "$size" -lt "$largest" ]
    check $? "$2: $size bytes (Linux's: $(stat -c %s "$work/linux/title.png")), under $largest"
    python3 "$windows_tests/png_pixels.py" "$work/linux/title.png" "$1"
    check $? "$2: the Linux runner's pixels and palette"
}

mkdir -p "$work/linux" "$work/windows"
printf 'wait 30\nshot title.png\nwait 1\n' >"$work/title.script"
(cd "$work/linux" && "$headless" ../title.script) || { echo "FAIL: the Linux headless runner failed"; exit 1; }

start_xvfb 1024x768
start_wine "$3"

echo "--- veklija-headless.exe's shot"
(cd "$work/windows" && timeout 300 wine "$windows_headless" ../title.script >/dev/null 2>"$work/headless.err")
check $? "veklija-headless.exe runs the script ($(head -c 200 "$work/headless.err"))"
small_and_same "$work/windows/title.png" "its title shot"

echo "--- veklija.exe's F12 picture"
game="$windows_game"
launcher=(wine)
start_game
# The pointer over the picture, so that a pointer drawn into it would show.
mark_trace
xdotool mousemove --window "$window" 200 200
await "the pointer's move to be traced" eval 'since_mark | grep -q "^pointer "'
xdotool key --window "$window" F12
wait_until eval 'grep -q "^veklija: picture saved as " "$work/stderr"' ||
    { echo "      no picture said; the program said:"; sed 's/^/      /' "$work/stderr" | head -5; }
saved="$(sed -n 's/^veklija: picture saved as //p' "$work/stderr" | tr -d '\r' | tail -1)"
case "$saved" in *'\Pictures\Veklija\veklija-'*.png) check 0 "F12 saves into the Pictures folder: $saved" ;;
    *) check 1 "F12 saves into the Pictures folder: '$saved'" ;; esac
[ -n "$saved" ] && picture="$(winepath -u "$saved" 2>/dev/null)"
small_and_same "$picture" "the F12 picture"
finish_game

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
