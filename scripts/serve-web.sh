#!/usr/bin/env bash
# Serves the browser build (scripts/build-web.sh makes it) on this machine
# only: open http://127.0.0.1:8080/ (or the port given) to play.
#
#   scripts/serve-web.sh [--host ADDRESS] [PORT]
#
# --host serves on another address, e.g. --host 0.0.0.0 so that a phone on
# the same network can play (at http://THIS-MACHINE'S-ADDRESS:PORT/; a page
# from another machine is offline-capable only over https, the browsers'
# rule for service workers).
set -euo pipefail
host=127.0.0.1
port=8080
while [[ $# -gt 0 ]]; do
    case "$1" in
    --host)
        [[ $# -ge 2 && -n "$2" ]] || { echo "serve-web.sh: --host needs an address" >&2; exit 2; }
        host="$2"
        shift 2
        ;;
    --host=*) host="${1#--host=}"; shift ;;
    -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *)
        [[ "$1" =~ ^[0-9]+$ && "$1" -ge 1 && "$1" -le 65535 ]] || { echo "serve-web.sh: '$1' is not a port (1..65535)" >&2; exit 2; }
        port="$1"
        shift
        ;;
    esac
done
cd "$(dirname "$0")/../build-web"
echo "Veklija: http://$host:$port/"
# Cross-origin isolated, so that the game may run in a worker of its own
# (it then sleeps for a third of the browser's CPU).
exec python3 - "$host" "$port" <<'EOF'
import http.server
import sys


class Isolated(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()


http.server.ThreadingHTTPServer((sys.argv[1], int(sys.argv[2])), Isolated).serve_forever()
EOF
