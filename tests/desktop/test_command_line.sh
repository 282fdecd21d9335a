#!/usr/bin/env bash
# The real binary's command line: --help and --version print on standard
# output and exit 0 without opening anything; a bad option or argument says
# so in two lines on standard error, nothing on standard output, and exits 2.
set -u
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
run() {  # expected-code options...
    local want="$1"; shift
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$game" "$@" >"$work/out" 2>"$work/err"
    rc=$?
    [ "$rc" -eq "$want" ] || { echo "FAIL: $* exited with $rc, not $want"; failures=$((failures + 1)); }
}
expect() {  # description test...
    local what="$1"; shift
    if "$@"; then echo "ok    $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}

run 0 --help
expect "--help: usage on stdout" grep -q '^Usage: veklija \[OPTION\]' "$work/out"
expect "--help: lists --fullscreen, --scale, --sharp, --integer, --volume, --no-sound" \
    bash -c "for o in --fullscreen --scale --sharp --integer --volume --no-sound; do grep -q -- \"  \$o\" '$work/out' || exit 1; done"
expect "--help: nothing on stderr" test ! -s "$work/err"
run 0 --version
expect "--version: 'veklija 1.0' on stdout" test "$(cat "$work/out")" = "veklija 1.0"
expect "--version: nothing on stderr" test ! -s "$work/err"
for bad in "--bogus" "--volume 101" "--volume=-1" "--scale 0" "--scale" "--fullscreen=yes" "--help=1"; do
    # shellcheck disable=SC2086
    run 2 $bad
    expect "$bad: nothing on stdout" test ! -s "$work/out"
    expect "$bad: two lines on stderr, the second a hint" \
        bash -c "[ \$(wc -l <'$work/err') -eq 2 ] && tail -1 '$work/err' | grep -qx \"Try 'veklija --help' for more information.\""
done
[ "$failures" -eq 0 ] && echo "all good" || echo "$failures failures"
[ "$failures" -eq 0 ]
