#!/usr/bin/env bash
# Remakes the golden pictures of the unit tests (tests/golden_pictures_test.cpp):
# each tests/golden/CLASS/NAME.txt is a script for the headless runner that
# ends with a shot of tests/golden/CLASS/NAME.png. The tests never write them;
# they only compare the runner's pictures with what is committed here.
#
# A remade golden is a new claim about what the game draws: look at every
# picture that changed (git diff --stat, then open it, zoomed where a pixel
# matters) against the drawing steps before you commit it, and say in the
# commit what changed and why.
#
#   scripts/make-goldens.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target veklija-headless >/dev/null
for script in tests/golden/*/*.txt; do
    "$build/veklija-headless" --overwrite "$script"
    echo "made ${script%.txt}.png"
done
