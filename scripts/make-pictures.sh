#!/usr/bin/env bash
# Remakes the README's pictures: each docs/pictures/NAME.txt is a script for
# the headless runner that ends with a shot of docs/pictures/NAME.png.
#
#   scripts/make-pictures.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target veklija-headless >/dev/null
for script in docs/pictures/*.txt; do
    "$build/veklija-headless" --overwrite "$script"
    echo "made ${script%.txt}.png"
done
