# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154 # sets zip_dir and the programs for the sourcing test; uses its $work
# Shared by the Windows tests: the zip scripts/build-windows.sh made,
# unpacked, and Wine to run its programs. Sourced after tests/desktop/xvfb.sh
# by a script that has set $work and takes the zip as its first argument.

# --- waiting ----------------------------------------------------------------
# Wine on a busy machine (two cores, other tests beside) takes seconds to
# start a program and to hand it input: every look polls, 0.1 s apart, for
# up to wine_wait_s seconds, and never sleeps a fixed time first.
wine_wait_s=30

# wine_wait WHAT COMMAND...: runs COMMAND until it succeeds (0); after
# wine_wait_s seconds without, a failure (counted) that names WHAT (1).
wine_wait() {
    local what="$1" end=$((SECONDS + wine_wait_s))
    shift
    until "$@"; do
        if [ "$SECONDS" -ge "$end" ]; then
            echo "FAIL  waited ${wine_wait_s} s for $what"
            failures=$((failures + 1))
            return 1
        fi
        sleep 0.1
    done
}

# Things to wait for.
process_gone() { ! kill -0 "$1" 2>/dev/null; }
# traced_since LINE: the program has reported receiving LINE since mark_trace.
traced_since() { tail -n +"$((trace_mark + 1))" "$work/trace" | grep -qx -- "$1"; }
# window_size WINDOW: its size as WIDTHxHEIGHT.
window_size() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ { print $2 }'; }
window_sized() { [ "$(window_size "$1")" = "$2" ]; }  # WINDOW WIDTHxHEIGHT
# window_painted WINDOW: it shows more than one colour (its program has drawn).
window_painted() {
    local colours
    colours="$(import -window "$1" -format '%k' info:- 2>/dev/null)"
    [ -n "$colours" ] && [ "$colours" -gt 1 ]
}
visible_veklija_window() { xdotool search --onlyvisible --name '^Veklija( - .*)?$' 2>/dev/null | head -1; }
a_veklija_window() { [ -n "$(visible_veklija_window)" ]; }

# In place of xvfb.sh's expect_trace and wait_for_window (3 s for a trace
# line, 10 s for a window: enough for a native program, not for Wine).
expect_trace() {
    wine_wait "the program to receive '$1'" traced_since "$1" && return 0
    echo "      it got: $(tail -n +"$((trace_mark + 1))" "$work/trace" | tr '\n' ';')"
    return 1
}
wait_for_window() {
    local failures=0  # the caller tells of a missing window
    wine_wait "a Veklija window" a_veklija_window >&2 || return 1
    visible_veklija_window
}

# --- the zip and Wine --------------------------------------------------------

# unpack_zip ZIP: unpacks into $work/zip; sets zip_dir, windows_game and
# windows_headless. Skips (77) when there is no Windows build.
unpack_zip() {
    if [ ! -f "$1" ]; then
        echo "SKIP: no Windows build at $1 (scripts/build-windows.sh makes it)"; exit 77
    fi
    require_tools unzip
    mkdir -p "$work/zip"
    unzip -q "$1" -d "$work/zip" || { echo "FAIL: cannot unpack $1"; exit 1; }
    zip_dir="$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d | head -1)"
    windows_game="$zip_dir/veklija.exe"
    windows_headless="$zip_dir/veklija-headless.exe"
}

# start_wine BUILD_DIR: a Wine prefix shared by the Windows tests, in the
# Windows build folder, made once (under a lock) and kept for later runs.
# Called once DISPLAY is set: the first program starts Wine's desktop
# process on that display, and every later one draws through it until
# stop_wine (so the tests run one at a time).
# Skips (77) only where Wine cannot run at all. Sound drivers are left out:
# the tests read the tones from the developer log, and Wine's ALSA driver
# would only print its search for a card.
start_wine() {
    mkdir -p "$1"
    set -- "$(cd "$1" && pwd)"
    command -v wine >/dev/null || { echo "SKIP: wine is not installed"; exit 77; }
    export WINEPREFIX="$1/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv="
    mkdir -p "$1"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.veklija-ready" ]; then
            rm -rf "$WINEPREFIX"
            DISPLAY="" wineboot -i >"$1/wine-prefix.log" 2>&1 && wineserver -w && touch "$WINEPREFIX/.veklija-ready"
        fi
        # Wine links the user's Pictures, Documents, ... to $HOME, here the
        # temporary home of the test that made the prefix, gone once it
        # ends: folders of the prefix's own in their place, so that F12's
        # Pictures\Veklija can be made.
        local link
        for link in "$WINEPREFIX"/drive_c/users/*/*; do
            [ -L "$link" ] && rm "$link" && mkdir "$link"
        done
    ) 9>"$1/wine-prefix.lock"
    if [ ! -f "$WINEPREFIX/.veklija-ready" ] || ! wine cmd /c exit 0 >/dev/null 2>&1; then
        echo "SKIP: Wine cannot run here"; tail -5 "$1/wine-prefix.log" 2>/dev/null; exit 77
    fi
}

# stop_wine: ends this prefix's Wine server (and any program of ours it still runs).
stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    return 0
}

# windows_path PATH: the path as a Windows program sees it (Wine maps / to Z:).
windows_path() {
    local absolute
    absolute="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
    printf 'Z:%s' "${absolute//\//\\}"
}
