#!/usr/bin/env bash
# Installs the Debian packages Veklija needs to build, test and play, and
# only those that are missing. Safe to run again. scripts/lint.sh needs
# clang-format, shellcheck and pyflakes3 (the package of the pyflakes3
# command; it brings python3-pyflakes).
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev googletest
          hershey-fonts-data xvfb xdotool imagemagick sox x11-utils x11-xserver-utils python3 pulseaudio
          lintian appstream desktop-file-utils dpkg-dev man-db groff-base
          openbox emscripten chromium python3-websocket
          clang libclang-rt-14-dev
          clang-format shellcheck pyflakes3
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev libz-mingw-w64-dev ninja-build wine wine64 zip unzip xz-utils nsis)
[ "${1:-}" = "--play" ] && packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev hershey-fonts-data)
# The Windows build (scripts/build-windows.sh): the native build's own needs
# for the tools that run during the build, mingw-w64 and its zlib (for the
# PNG pictures), apt-get source's unpacking, the zip and the installer;
# Wine for trying the programs.
[ "${1:-}" = "--windows" ] && packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev hershey-fonts-data
                                       g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
                                       binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev
                                       ninja-build dpkg-dev
                                       xz-utils zip unzip nsis wine wine64)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
