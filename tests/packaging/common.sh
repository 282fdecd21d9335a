# shellcheck shell=bash
# shellcheck disable=SC2034 # source_dir, build_dir: for the sourcing test
# Shared by the packaging tests: each is run as `bash test_NAME.sh SOURCE_DIR BUILD_DIR`.
source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# require_tools TOOL...: skips the test (exit 77) when one is missing.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
}

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

finish() {
    [ "$failures" -eq 0 ] && echo "all good" || echo "$failures failure(s)"
    [ "$failures" -eq 0 ]
}
