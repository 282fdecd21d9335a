# Shared by the Windows tests: the zip scripts/build-windows.sh made,
# unpacked, and Wine to run its programs. Sourced after tests/desktop/xvfb.sh
# by a script that has set $work and takes the zip as its first argument.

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
            DISPLAY= wineboot -i >"$1/wine-prefix.log" 2>&1 && wineserver -w && touch "$WINEPREFIX/.veklija-ready"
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
