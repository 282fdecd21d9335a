#!/usr/bin/env bash
# On a host with no GPU (no DRM render node; Xvfb) the window is drawn by
# SDL's software renderer straight into a plain framebuffer, and nothing of
# OpenGL is ever loaded: no libGL, GLX, Mesa driver or LLVM in the process,
# however the renderer came to be chosen. A renderer asked for by name is
# kept, and then OpenGL is seen loaded: the look at the process can tell.
set -u
game="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
failures=0
# shellcheck source=xvfb.sh
. "$here/xvfb.sh"
trap cleanup EXIT
require_tools xdotool python3
if compgen -G "/dev/dri/renderD*" >/dev/null; then
    echo "SKIP: this host has a GPU render node; the OpenGL probe is then the way to choose"; exit 77
fi
start_xvfb 1024x768

gl_libraries() { grep -oE '[^/ ]*(libGL|libGLX|libEGL|libgallium|_dri\.so|libLLVM|swrast)[^/ ]*$' "/proc/$game_pid/maps" | sort -u | tr '\n' ' '; }

# environment | renderer expected | OpenGL loaded
cases=(
    "|software|no"
    "SDL_RENDER_DRIVER=software|software|no"
    "SDL_RENDER_DRIVER=opengl|opengl|yes"
)
for row in "${cases[@]}"; do
    IFS='|' read -r environment renderer loaded <<<"$row"
    # shellcheck disable=SC2086 # the environment is words on purpose
    start_game $environment -- --stats "$work/stats"
    libraries="$(gl_libraries)"
    # OpenGL is loaded as the renderer is made, which a busy machine may do
    # a moment after the window shows: waited for. That it is not loaded is
    # bounded by the window's first picture, which start_game waited for:
    # the renderer that drew it was made by then.
    gl_loaded() { libraries="$(gl_libraries)"; [ -n "$libraries" ]; }
    [ "$loaded" = yes ] && wait_until gl_loaded
    finish_game
    said="$(awk '/^renderer/{print $2}' "$work/stats")"
    what="${environment:-by itself}"
    [ "$said" = "$renderer" ] || { echo "FAIL: $what: drawn by '$said', not '$renderer'"; failures=$((failures + 1)); }
    if [ "$loaded" = no ] && [ -n "$libraries" ]; then
        echo "FAIL: $what: OpenGL was loaded: $libraries"; failures=$((failures + 1))
    elif [ "$loaded" = yes ] && [ -z "$libraries" ]; then
        echo "FAIL: $what: no OpenGL library seen in the process"; failures=$((failures + 1))
    else
        echo "ok    $what: drawn by $said; OpenGL libraries: ${libraries:-none}"
    fi
done

[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
