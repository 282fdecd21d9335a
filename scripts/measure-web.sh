#!/usr/bin/env bash
# Builds the page and prints its figures (size, start-up, CPU, tick rate),
# measured in a headless Chromium with software rendering.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh >/dev/null
/usr/bin/python3 tests/web/measure_web.py build-web "$@"
