#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh makes it) on this machine
# only: open http://127.0.0.1:8080/ (or the port given) to play.
set -euo pipefail
cd "$(dirname "$0")/../build-web"
port="${1:-8080}"
echo "Veklija: http://127.0.0.1:$port/"
exec python3 -m http.server --bind 127.0.0.1 "$port"
