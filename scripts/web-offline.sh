#!/usr/bin/env bash
# Writes the page's service worker into a built page's folder: the files it
# keeps on the device, each with the SHA-256 of its bytes (the worker takes
# a version only when every file it fetches is the one listed), and a
# version made from their contents and the worker's own source, so that a
# page rebuilt with any file changed gets a cache of its own and the old one
# is removed when the new worker takes over. scripts/build-web.sh runs it.
#
#   scripts/web-offline.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:?usage: web-offline.sh BUILD_DIR}"
template="$here/platform/web/service_worker.js"
files=(index.html veklija.js veklija.wasm speaker.wasm manifest.webmanifest veklija.png veklija-192.png veklija-512.png
       veklija-maskable-512.png)
for f in "${files[@]}"; do
    [[ -f "$dir/$f" ]] || { echo "web-offline.sh: $dir/$f is missing" >&2; exit 1; }
done
sums="$(cd "$dir" && sha256sum "${files[@]}")"
version="$( (printf '%s\n' "$sums"; sha256sum < "$template") | sha256sum | cut -c1-16)"
# {"index.html": "SHA-256 in hex", ...}
list="$(printf '%s\n' "$sums" | while read -r sum name; do printf '"%s": "%s", ' "$name" "$sum"; done)"
list="{${list%, }}"
sed -e "s/@VERSION@/$version/" -e "s/@FILES@/$list/" "$template" > "$dir/service_worker.js"
echo "service_worker.js: cache veklija-$version"
