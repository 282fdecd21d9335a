#!/usr/bin/env bash
# Builds Veklija for 64-bit Windows on Debian with mingw-w64, into build-windows/:
#   build-windows/veklija-VERSION-windows-x64.zip   veklija.exe, veklija-headless.exe,
#                                                   README.txt, LICENSE.txt
#   build-windows/veklija-VERSION-windows-x64-setup.exe   the same as an installer
#                                                   (Start-menu entry, uninstaller)
#
# SDL2 comes from Debian's own source package of libsdl2 (no Debian package
# ships it built for mingw): `apt-get source` through a source list of this
# script's own, made from the Debian mirror the machine already uses, with
# apt's lists and cache in the build folder, so nothing under /etc or
# /var changes. It is built once per version (build-windows/sdl-VERSION/);
# a second run neither fetches nor rebuilds it (remove that folder to move
# to a newer Debian version of SDL).
#
# The build-time tools (the font converter, the icon painter) run on this
# machine, so they are built natively first (build-windows/host/).
#
#   scripts/build-windows.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
out="$root/build-windows"
jobs="${1:-}"
jobs="${jobs#-j}"
[ -n "$jobs" ] || jobs="$(nproc)"
scripts/install-deps.sh --windows
mkdir -p "$out"

# quietly NAME COMMAND...: runs a build step with its output in
# build-windows/NAME.log, shown only when the step fails.
quietly() {
    local log="$out/$1.log"
    shift
    "$@" >"$log" 2>&1 || { tail -n 60 "$log" >&2; echo "build-windows: failed, see $log" >&2; exit 1; }
}

# --- SDL2 from Debian's source package ---------------------------------------

# deb-src lines for the Debian archives the machine installs from, one a suite.
debian_source_lines() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # deb822: blank-line separated stanzas of Types, URIs, Suites, Components, Signed-By.
        awk 'function flush() {
                 if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris ~ /debian/) {
                     n = split(suites, s, " "); m = split(uris, u, " ")
                     for (j = 1; j <= m; j++) for (i = 1; i <= n; i++)
                         print "deb-src" (signed != "" ? " [signed-by=" signed "]" : "") " " u[j] " " s[i] " " components
                 }
                 types = uris = suites = components = signed = enabled = ""
             }
             /^[ \t]*$/ { flush(); next }
             /^#/ { next }
             { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ /, "") }
             key == "Types" { types = $0 } key == "URIs" { uris = $0 } key == "Suites" { suites = $0 }
             key == "Components" { components = $0 } key == "Signed-By" { signed = $0 } key == "Enabled" { enabled = $0 }
             END { flush() }' "$file"
    done
}

# Fetches and unpacks a Debian source package into $out/sources; prints its folder.
debian_source() {  # PACKAGE
    local apt="$out/apt"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$out/sources"
    debian_source_lines >"$apt/sources.list"
    if [ ! -s "$apt/sources.list" ]; then
        echo "build-windows: no Debian archive in /etc/apt/sources.list*, so no source package can be fetched" >&2
        exit 1
    fi
    local options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
                   -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o Dir::State::status=/var/lib/dpkg/status
                   -o APT::Sandbox::User=root)
    apt-get -qq "${options[@]}" update >&2
    (cd "$out/sources" && apt-get -qq "${options[@]}" source "$1" >&2)
    find "$out/sources" -maxdepth 1 -type d -name "$1-*" | sort | tail -1
}

sdl_prefix="$(find "$out" -maxdepth 1 -type d -name 'sdl-*' -exec test -f '{}/.built' ';' -print | sort | tail -1)"
if [ -z "$sdl_prefix" ]; then
    rm -rf "$out/sources"
    sdl_source="$(debian_source libsdl2)"
    sdl_version="${sdl_source##*/libsdl2-}"
    sdl_prefix="$out/sdl-$sdl_version"
    echo "Building SDL $sdl_version for Windows"
    # Only what the game uses: video and its renderers, events, audio (SDL's
    # disk writer kept, so a sound capture works as on Linux), pads.
    quietly sdl-configure cmake -S "$sdl_source" -B "$out/sdl-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL2_DISABLE_UNINSTALL=ON \
        -DSDL_HAPTIC=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_RENDER_D3D=ON -DSDL_HIDAPI=ON
    quietly sdl-build cmake --build "$out/sdl-build" -j"$jobs"
    quietly sdl-install cmake --install "$out/sdl-build"
    touch "$sdl_prefix/.built"
    rm -rf "$out/sdl-build" "$out/sources"
fi

# --- The tools that run during the build -------------------------------------

quietly host-configure cmake -S . -B "$out/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEKLIJA_TESTS=OFF
quietly host-build cmake --build "$out/host" -j"$jobs" --target font_converter make_icon

# --- The game ---------------------------------------------------------------

quietly game-configure cmake -S . -B "$out/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEKLIJA_TESTS=OFF \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_PREFIX_PATH="$sdl_prefix" \
    -DVEKLIJA_HOST_TOOLS="$out/host"
quietly game-build cmake --build "$out/game" -j"$jobs" --target veklija veklija-headless

# --- The zip ----------------------------------------------------------------

version="$(sed -n 's/^project(veklija VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="veklija-$version-windows-x64"
stage="$out/stage/veklija-$version"
rm -rf "$out/stage" "$out/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/veklija.exe" "$out/game/veklija.exe"
x86_64-w64-mingw32-strip -o "$stage/veklija-headless.exe" "$out/game/veklija-headless.exe"
# Text for Notepad: Windows line ends.
sed 's/\r$//; s/$/\r/' data/windows/README.txt >"$stage/README.txt"
{ cat LICENSE; echo; cat data/windows/third-party.txt "$sdl_prefix/share/licenses/SDL2/LICENSE.txt"; } |
    sed 's/\r$//; s/$/\r/' >"$stage/LICENSE.txt"
# Fixed times and order, so the same sources give the same zip.
touch -d "@$(git log -1 --format=%ct 2>/dev/null || echo 0)" "$stage" "$stage"/*
(cd "$out/stage" && TZ=UTC zip -q -X -D "$out/$name.zip" "veklija-$version/veklija.exe" \
    "veklija-$version/veklija-headless.exe" "veklija-$version/README.txt" "veklija-$version/LICENSE.txt")

# --- The installer (second to the zip) ---------------------------------------

quietly installer makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$out/game/icons/veklija.ico" \
    -DOUTFILE="$out/$name-setup.exe" data/windows/installer.nsi
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
