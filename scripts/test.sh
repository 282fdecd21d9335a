#!/usr/bin/env bash
# Builds Veklija and every test (installing what is missing) and runs them all:
# the unit and scripted-session suites, the soak's short pass, the
# real-window tests under Xvfb, the browser tests in a headless Chromium
# (on the page scripts/build-web.sh makes) and the Windows programs under
# Wine (from the zip scripts/build-windows.sh makes); a short pass of the script
# fuzzer; then the same suites once more built with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs="$(nproc)"

scripts/build-web.sh
# The Windows zip for the windows.* tests (SDL for mingw is built once and kept).
scripts/build-windows.sh

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"

# A short, fixed pass of the script fuzz target from its seed corpus (new
# inputs go to the build folder, the committed corpus is only read).
cmake -S . -B build-test-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVEKLIJA_FUZZ=ON -DVEKLIJA_TESTS=OFF >/dev/null
cmake --build build-test-fuzz -j"$jobs" --target veklija_script_fuzz
mkdir -p build-test-fuzz/corpus
build-test-fuzz/veklija_script_fuzz -seed=1 -runs=10000 -max_len=1024 -close_fd_mask=3 \
    -dict=tests/fuzz/script.dict build-test-fuzz/corpus tests/fuzz/corpus

# The real-window, browser, Windows and packaging tests need no second run;
# everything else runs sanitized.
cmake -S . -B build-test-asan -DCMAKE_BUILD_TYPE=Debug -DVEKLIJA_SANITIZE=ON >/dev/null
cmake --build build-test-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-test-asan --output-on-failure -j"$jobs" -E '^(desktop|web|windows|packaging)\.'
