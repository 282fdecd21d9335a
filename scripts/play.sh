#!/usr/bin/env bash
# Builds Veklija and its headless runner (installing what is missing) and
# runs the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --play
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVEKLIJA_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target veklija veklija-headless
exec build/veklija "$@"
