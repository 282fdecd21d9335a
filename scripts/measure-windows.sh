#!/usr/bin/env bash
# Figures of the Windows build, taken under Wine in Xvfb (no GPU, no window
# manager) on this Debian machine, so they say what Wine costs as well:
# the zip's, the installer's and the programs' sizes, and the time from
# launch to the first title frame on the screen (scripts/first_frame.py),
# with Wine's server already running (as on a second start) and from cold,
# and the peak resident size (of the process Wine runs the program in).
# Not a test: it prints figures. Needs the zip (scripts/build-windows.sh).
#
#   scripts/measure-windows.sh [runs, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
zip="$(ls build-windows/veklija-*-windows-x64.zip 2>/dev/null | head -1)"
[ -n "$zip" ] || { echo "no Windows zip in build-windows/ (scripts/build-windows.sh)"; exit 1; }

work="$(mktemp -d)"
# shellcheck source=tests/desktop/xvfb.sh
. tests/desktop/xvfb.sh
# shellcheck source=tests/windows/windows.sh
. tests/windows/windows.sh
cleanup() { stop_wine; stop_xvfb || true; rm -rf "$work"; }
trap cleanup EXIT
unpack_zip "$zip"
kib() { echo "$(( ($(stat -c %s "$1") + 512) / 1024 )) KiB"; }
setup="${zip%.zip}-setup.exe"
# shellcheck disable=SC2154 # windows_game, windows_headless: unpack_zip (windows.sh) sets them
echo "zip: $(kib "$zip"); installer: $([ -f "$setup" ] && kib "$setup" || echo none); veklija.exe $(kib "$windows_game"), veklija-headless.exe $(kib "$windows_headless") (stripped, SDL and the C++ runtime linked in)"

start_xvfb 1024x768
start_wine "$PWD/build-windows"
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$windows_game" >"$work/veklija"
chmod +x "$work/veklija"
median() {  # FIGURES FILE
    local times n
    times="$(awk '/^first_frame_ms/ { print $2 }' "$1" | sort -n)"
    n=$(wc -l <<<"$times")
    echo "median $(sed -n "$(((n + 1) / 2))p" <<<"$times") ms ($(head -1 <<<"$times") .. $(tail -1 <<<"$times")) over $n runs"
}
# A 640 x 480 window centred on 1024 x 768.
for _ in $(seq 1 "$runs"); do python3 scripts/first_frame.py 192 144 "$work/veklija"; done >"$work/warm"
echo "first title frame, Wine's server running: $(median "$work/warm")"
for _ in $(seq 1 "$runs"); do wineserver -k; wineserver -w; python3 scripts/first_frame.py 192 144 "$work/veklija"; done >"$work/cold"
echo "first title frame, Wine started cold:     $(median "$work/cold")"
# Wine draws Direct3D through OpenGL, which Xvfb runs on the CPU: SDL's
# software renderer shows what the program itself costs.
for _ in $(seq 1 "$runs"); do python3 scripts/first_frame.py 192 144 "$work/veklija" SDL_RENDER_DRIVER=software; done >"$work/soft"
echo "first title frame, SDL_RENDER_DRIVER=software, server running: $(median "$work/soft")"
awk '/^peak_rss_mb/ { r += $2; m++ } END { printf "peak resident size under Wine (Direct3D): %.1f MB (mean)\n", r / m }' "$work/warm"
