#!/usr/bin/env bash
# Builds Veklija for the browser into build-web/: index.html, veklija.js,
# veklija.wasm, the web app manifest with its icons and the service worker
# that keeps them offline, a static folder any web server can serve.
# Needs Debian's emscripten (offline: its libraries come prebuilt) and a
# native C++ compiler for the font converter and the icon.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-web
gen="$out/gen"
mkdir -p "$gen"
hershey="${HERSHEY_DIR:-/usr/share/hershey-fonts}"
native_flags=(-std=c++20 -O2 -Wall -Wextra -I.)

# The stroke fonts' table, the icon and the key table are made by native tools.
c++ "${native_flags[@]}" tools/font_converter.cpp tools/font_glyphs.cpp tools/font_extended.cpp -o "$gen/font_converter"
"$gen/font_converter" "$hershey/rowmans.jhf" "$hershey/rowmant.jhf" "$gen/stroke_font_data.cpp"
c++ "${native_flags[@]}" tools/make_icon.cpp platform/live/app_icon.cpp platform/pc/*.cpp \
    "$gen/stroke_font_data.cpp" -lpng -o "$gen/make_icon"
"$gen/make_icon" 128 "$out/veklija.png"
"$gen/make_icon" 192 "$out/veklija-192.png"
"$gen/make_icon" 512 "$out/veklija-512.png"
"$gen/make_icon" --maskable 512 "$out/veklija-maskable-512.png"
# The page's key table from the DOS codes every machine uses.
c++ "${native_flags[@]}" tools/dos_key_table_js.cpp -o "$gen/dos_key_table_js"  # and the pad buttons' bits
"$gen/dos_key_table_js" > "$gen/dos_keys.js"

export NODE_PATH=/usr/share/nodejs   # em++'s optimising link runs on this machine's Node
# -Oz: the size is what a player downloads.
wasm_flags=(-std=c++20 -Oz -Wall -Wextra -I.)

# The speaker's synth as its own small module, for the AudioWorklet; it
# travels inside veklija.js, so the page stays one .js and one .wasm.
em++ "${wasm_flags[@]}" -fno-exceptions platform/live/tone_synth.cpp platform/web/synth_export.cpp \
    --no-entry -sSTANDALONE_WASM -sFILESYSTEM=0 -sINITIAL_MEMORY=1MB -sTOTAL_STACK=64KB -sMALLOC=emmalloc -o "$gen/speaker.wasm"
printf 'var veklijaSpeakerWasm = "%s";\n' "$(base64 -w0 "$gen/speaker.wasm")" > "$gen/speaker_wasm.js"

sources=(
    platform/pc/*.cpp
    platform/live/dev_log.cpp platform/live/input_timeline.cpp platform/live/live_session.cpp
    platform/live/output_failure.cpp platform/live/pacing.cpp platform/live/pad_keys.cpp platform/live/pointer_arrow.cpp
    platform/live/replay_control.cpp
    platform/script/recording_header.cpp platform/script/script.cpp platform/script/script_reader.cpp
    platform/script/script_schedule.cpp
    platform/headless/state_dump.cpp
    platform/web/web_machine.cpp platform/web/main.cpp
    game/*.cpp screens/*.cpp
    shell/program.cpp shell/state_report.cpp shell/damaged_tables.cpp
    "$gen/stroke_font_data.cpp"
)
# Code that never waits need not be able to unwind for a sleep: the state
# dumps, the script's parser, formatting and the heap.
never_sleeps='["platform_state_members*","game_state_members*","json_*","*Parser*","*ScriptLines*","*ScriptStream::check*","*ScriptStream::problems*","*printf*","fmt_fp","pop_arg","emmalloc*","malloc","free","*WebMachine::schedule*","*to_rgba*"]'
# ASYNCIFY lets the game's blocking waits yield to the browser; -fexceptions
# keeps the quit exception working through it.
em++ "${wasm_flags[@]}" -fexceptions "${sources[@]}" \
    -sASYNCIFY -sASYNCIFY_IMPORTS='["veklija_page_sleep"]' -sASYNCIFY_REMOVE="$never_sleeps" -sMALLOC=emmalloc \
    -sFILESYSTEM=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16MB -sENVIRONMENT=web \
    --js-library platform/web/veklija_web.js --pre-js "$gen/speaker_wasm.js" --pre-js "$gen/dos_keys.js" --pre-js platform/web/page.js \
    --pre-js platform/web/page_layout.js --pre-js platform/web/touch_controls.js --pre-js platform/web/pads.js \
    --pre-js platform/web/offline.js --pre-js platform/web/replay_drop.js \
    -o "$out/veklija.js"
cp platform/web/index.html platform/web/manifest.webmanifest "$out/"
scripts/web-offline.sh "$out"

# What a player downloads, icons aside.
total=0
for f in index.html veklija.js veklija.wasm manifest.webmanifest service_worker.js; do
    packed="$(gzip -9c "$out/$f" | wc -c)"
    total=$((total + packed))
    printf '%-21s %7d bytes, %6d gzipped\n' "$f" "$(stat -c %s "$out/$f")" "$packed"
done
printf '%-21s %7s        %6d gzipped (icons aside)\n' "the page" "" "$total"
