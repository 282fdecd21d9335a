#!/usr/bin/env bash
# Start-up of the real game under Xvfb (no GPU, no window manager): time from
# launch to the first title frame on the screen, peak resident size, and the
# OpenGL libraries in the process, over a few runs (scripts/first_frame.py).
# Not a test: it prints figures.
#
#   scripts/measure-startup.sh [path/to/veklija] [runs, default 5] [ENV=VALUE...]
set -euo pipefail
cd "$(dirname "$0")/.."
game="${1:-build/veklija}"
runs="${2:-5}"
shift 2 || shift $#
[ -x "$game" ] || { echo "no game binary at $game (build first)"; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is needed"; exit 1; }

work="$(mktemp -d)"
# Xvfb as the real-window tests start it (start_xvfb, stop_xvfb).
. tests/desktop/xvfb.sh
cleanup() { stop_xvfb || true; rm -rf "$work"; }
trap cleanup EXIT
start_xvfb 1024x768

# A 640 x 480 window centred on 1024 x 768.
for _ in $(seq 1 "$runs"); do python3 scripts/first_frame.py 192 144 "$game" "$@"; done >"$work/figures"
times="$(awk '/^first_frame_ms/ { print $2 }' "$work/figures" | sort -n)"
n=$(wc -l <<<"$times")
echo "first title frame: median $(sed -n "$(((n + 1) / 2))p" <<<"$times") ms ($(head -1 <<<"$times") .. $(tail -1 <<<"$times")) over $n runs"
awk '/^peak_rss_mb/ { r += $2; m++ } /^opengl/ { $1 = ""; gl = $0 }
     END { printf "peak resident size: %.1f MB (mean)\nOpenGL libraries mapped:%s\n", r / m, gl }' "$work/figures"
