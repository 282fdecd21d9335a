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
exec python3 -m http.server --bind "$host" "$port"
