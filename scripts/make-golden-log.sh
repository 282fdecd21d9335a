#!/usr/bin/env bash
# Remakes tests/sessions/golden_game.devlog, the developer log (every frame's
# hash and every speaker change) of the seeded game golden_game.txt, which
# the runner, the desktop, the page and Windows must each give line for
# line. Run it only for a change to the picture or the sound that is meant,
# and look at the game first (shots at a few moments: add `shot` lines to a
# copy of the script); no test ever runs it.
#
#   scripts/make-golden-log.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j8 --target veklija-headless >/dev/null
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
"$build/veklija-headless" --dev-log "$log" tests/sessions/golden_game.txt
chmod 644 "$log"
mv "$log" tests/sessions/golden_game.devlog
trap - EXIT
echo "made tests/sessions/golden_game.devlog: $(grep -c '^frame' tests/sessions/golden_game.devlog) frames," \
    "$(grep -c '^tone' tests/sessions/golden_game.devlog) speaker changes"
