#!/usr/bin/env bash
# Checks the tree's style (scripts/lint.sh), then builds Veklija and every
# test (installing what is missing) and runs them all:
# the unit and scripted-session suites, the soak's short pass, the
# real-window tests under Xvfb, the browser tests in a headless Chromium
# (on the page scripts/build-web.sh makes) and the Windows programs under
# Wine (from the zip scripts/build-windows.sh makes); a short pass of the
# script fuzzer; and the same suites once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
# In three steps, so that a machine with few cores is kept busy and nothing
# timed is disturbed:
#  1. everything compiles: the page in the background (emscripten works
#     mostly in one process) beside the test, fuzz and sanitized builds;
#  2. side by side, each into a log of its own: the tests not labelled
#     `timed` (the unit suites, and the real-window and browser tests that
#     measure no time, each on a display or in a browser of its own), the
#     fuzz pass and the sanitized suites; on fewer than 8 cores the
#     sanitized suites run after the other two instead of beside them, so
#     that two cores carry about four processes, not ten;
#  3. alone, one at a time on a quiet machine: the `timed` tests, which
#     measure real time, the sound's timing or keep every core busy.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "=== lint"
scripts/lint.sh || { echo "FAILED: lint (the files above)"; exit 1; }
jobs="$(nproc)"
logs=build-test-logs
rm -rf "$logs"
mkdir -p "$logs"

# step NAME COMMAND...: runs COMMAND in the background into $logs/NAME.log.
step_pids=()
step_names=()
step() {
    local name="$1"; shift
    "$@" >"$logs/$name.log" 2>&1 &
    step_pids+=($!)
    step_names+=("$name")
}
# steps_done: waits for every step, shows each one's log in turn and stops
# the run if one failed.
steps_done() {
    local i rc failed=()
    for i in "${!step_pids[@]}"; do
        rc=0
        wait "${step_pids[$i]}" || rc=$?
        echo "=== ${step_names[$i]}: exit code $rc ($logs/${step_names[$i]}.log)"
        cat "$logs/${step_names[$i]}.log"
        [ "$rc" -eq 0 ] || failed+=("${step_names[$i]}")
    done
    step_pids=()
    step_names=()
    if [ ${#failed[@]} -gt 0 ]; then
        echo "FAILED: ${failed[*]}"
        exit 1
    fi
}

# A step left running when the run stops (a build failed) is stopped too.
stop_steps() {
    local pid
    for pid in ${step_pids[@]+"${step_pids[@]}"}; do kill "$pid" 2>/dev/null; done
}
trap stop_steps EXIT

# 1. Compile.
step web-build scripts/build-web.sh
# The Windows zip for the windows.* tests (SDL for mingw is built once and kept).
step windows-build scripts/build-windows.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake -S . -B build-test-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVEKLIJA_FUZZ=ON -DVEKLIJA_TESTS=OFF >/dev/null
cmake -S . -B build-test-asan -DCMAKE_BUILD_TYPE=Debug -DVEKLIJA_SANITIZE=ON >/dev/null
cmake --build build-test -j"$jobs"
cmake --build build-test-fuzz -j"$jobs" --target veklija_script_fuzz
cmake --build build-test-asan -j"$jobs"
steps_done
echo "=== compiled in ${SECONDS} s"

# 2. Side by side. The real-window and browser tests mostly wait on the
# program, so ctest takes a few more at once than there are cores. On few
# cores the sanitized suites (each case several times slower) wait for the
# others: all three at once would put about ten processes on two cores.
if [ "$jobs" -ge 8 ]; then
    beside=$((jobs + 4))
    sanitized_beside=true
else
    beside=$((jobs + 1))
    sanitized_beside=false
fi
step tests ctest --test-dir build-test --output-on-failure -j"$beside" -LE timed
# A short, fixed pass of the script fuzz target from its seed corpus (new
# inputs go to the build folder, the committed corpus is only read).
mkdir -p build-test-fuzz/corpus
step fuzz build-test-fuzz/veklija_script_fuzz -seed=1 -runs=10000 -max_len=1024 -close_fd_mask=3 \
    -dict=tests/fuzz/script.dict build-test-fuzz/corpus tests/fuzz/corpus
if [ "$sanitized_beside" = false ]; then
    steps_done
    echo "=== plain tests and fuzz pass done at ${SECONDS} s; now the sanitized suites"
fi
# The real-window, browser, Windows and packaging tests need no second run;
# everything else runs sanitized.
step sanitized env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-test-asan --output-on-failure -j"$jobs" -E '^(desktop|web|windows|packaging)\.'
steps_done
echo "=== side by side done at ${SECONDS} s"

# 3. Alone.
echo "=== the timed tests, one at a time"
ctest --test-dir build-test --output-on-failure -L timed
echo "=== all done in ${SECONDS} s"
