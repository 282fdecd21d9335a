# shellcheck shell=bash
# Shared by the tests that hold a machine to the golden developer log
# (tests/sessions/golden_game.devlog, the log of golden_game.txt; see
# tests/golden_dev_log_test.cpp). Every line is the machine's own virtual
# time and a frame hash or a tone: nothing in it may differ, so nothing is
# normalised.
golden_sessions="$(cd "$(dirname "${BASH_SOURCE[0]}")/../sessions" && pwd)"
# shellcheck disable=SC2034  # for the scripts that source this
golden_script="$golden_sessions/golden_game.txt"
golden_log="$golden_sessions/golden_game.devlog"

# same_as_golden LOG: 0 when LOG is the golden log byte for byte; else says
# where they first part, the golden line and the machine's.
same_as_golden() {
    local where line
    where="$(cmp "$golden_log" "$1" 2>&1)" && return 0
    line="$(printf '%s\n' "$where" | grep -o 'line [0-9]*' | head -1 | cut -d' ' -f2)"
    case "$where" in
        *EOF*) line=$((${line:-0} + 1)); echo "      one log ends before the other ($where):" ;;
        *) echo "      first difference:" ;;
    esac
    echo "      golden line $line:  $(sed -n "${line}p" "$golden_log")"
    echo "      machine line $line: $(sed -n "${line}p" "$1")"
    return 1
}
