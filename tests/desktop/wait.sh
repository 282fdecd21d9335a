# shellcheck shell=bash
# Waiting for what a check looks at. A busy machine (two cores, tests side by
# side) shows a file, a trace line, a window or a pixel late, never not at
# all: each wait polls, and only a generous limit makes it a failure, one
# that names what was awaited. Sourced by xvfb.sh; needs $work.
wait_limit_s="${VEKLIJA_WAIT_LIMIT_S:-30}"

# wait_until COMMAND...: runs COMMAND every 0.1 s until it succeeds (0) or
# the limit has passed (1).
wait_until() {
    local deadline=$((SECONDS + wait_limit_s))
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# await WHAT COMMAND...: wait_until, and a timeout is a failure naming WHAT.
await() {
    local what="$1"
    shift
    wait_until "$@" && return 0
    echo "FAIL: waited ${wait_limit_s} s for $what"
    failures=$((failures + 1))
    return 1
}

# Things to wait for.
process_gone() { ! kill -0 "$1" 2>/dev/null; }
file_has() { grep -q -- "$2" "$1" 2>/dev/null; }           # FILE REGEX
file_has_line() { grep -qxF -- "$2" "$1" 2>/dev/null; }    # FILE LINE
