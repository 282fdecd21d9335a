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

# The speaker's synth as its own small module, for the AudioWorklet (the
# audio thread cannot reach the game's module); the page fetches it at start.
em++ "${wasm_flags[@]}" -fno-exceptions platform/live/tone_synth.cpp platform/web/synth_export.cpp \
    --no-entry -sSTANDALONE_WASM -sFILESYSTEM=0 -sINITIAL_MEMORY=1MB -sTOTAL_STACK=64KB -sMALLOC=emmalloc -o "$out/speaker.wasm"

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
# Code that never waits need not be able to unwind for a sleep (ASYNCIFY's
# instrumentation is most of the page's growth): the state dumps, the
# script's and recording's readers, formatting, the heap, the containers and
# strings of the C++ library, std::function's copies and moves (never its
# calls: a callback may wait), the dev log, the keyboard buffer, pad
# mapping, replay controls. A function that can reach veklija_page_sleep
# through any call chain must stay off this list, or the page stops at its
# first sleep there. A pattern's brackets must pair (Binaryen's list parser).
never_sleeps=(
    'platform_state_members*'
    'game_state_members*'
    'json_*'
    '*Parser*'
    '*ScriptLines*'
    '*ScriptStream::check*'
    '*ScriptStream::problems*'
    '*printf*'
    'fmt_fp'
    'pop_arg'
    'emmalloc*'
    'malloc'
    'free'
    '*WebMachine::schedule*'
    '*to_rgba*'
    '__cxxabiv1::*'
    '__dynamic_cast'
    'std::runtime_error*'
    'std::logic_error*'
    'std::overflow_error*'
    'std::terminate*'
    'fflush'
    '__fwritex'
    '__stdio_write'
    '__stdio_exit'
    '__overflow'
    'do_putc'
    'fputs'
    'puts'
    'out'
    'fclose'
    'close_file'
    'operator new*'
    'operator delete*'
    'ScriptStream::*'
    '*ScriptError*'
    'ScriptCommand::*'
    'Script::*'
    'ScriptOutputs::*'
    'InputSchedule::*'
    'TimedInput::*'
    'InputTimeline::InputTimeline*'
    'InputTimeline::operator=*'
    'InputTimeline::add*'
    'InputTimeline::~*'
    'DevLog::*'
    'KeyboardBuffer::*'
    'byn$mgfn-shared$KeyboardBuffer::*'
    'PadKeys::*'
    'ReplayControl::*'
    'replay_clock_text*'
    'parse_recording_header*'
    'script_error_text*'
    'report_output_failure*'
    'damage_graphics_tables*'
    'damaged_copy_of*'
    'veklija_state_now'
    '*record_tone*'
    '(anonymous namespace)::number*'
    '(anonymous namespace)::json_*'
    'std::__2::function<*>::swap*'
    'std::__2::function<*>::function*'
    'std::__2::function<*>::operator=*'
    'std::__2::function<*>::~function*'
    'std::__2::__function::__value_func<*>::operator=*'
    'std::__2::__function::__value_func<*>::swap*'
    'std::__2::__function::__alloc_func*'
    '__cxa_can_catch'
    'WebMachine::WebMachine*'
    'WebMachine::queue_pad_keys*'
    'PacedClock::set_speed*'
    'PacedClock::PacedClock*'
    'LiveSession::LiveSession*'
    # the C++ library, as named at the start (return type, merged copies)
    'byn$mgfn-shared$std::__2::__construct*'
    'byn$mgfn-shared$std::__2::__deque*'
    'byn$mgfn-shared$std::__2::__do_message*'
    'byn$mgfn-shared$std::__2::__hash*'
    'byn$mgfn-shared$std::__2::__libcpp*'
    'byn$mgfn-shared$std::__2::__next_prime*'
    'byn$mgfn-shared$std::__2::__split_buffer*'
    'byn$mgfn-shared$std::__2::__throw*'
    'byn$mgfn-shared$std::__2::__tree*'
    'byn$mgfn-shared$std::__2::__vector_base*'
    'byn$mgfn-shared$std::__2::allocator*'
    'byn$mgfn-shared$std::__2::allocator_traits*'
    'byn$mgfn-shared$std::__2::basic_string*'
    'byn$mgfn-shared$std::__2::chrono*'
    'byn$mgfn-shared$std::__2::copy*'
    'byn$mgfn-shared$std::__2::deque*'
    'byn$mgfn-shared$std::__2::error_code*'
    'byn$mgfn-shared$std::__2::map*'
    'byn$mgfn-shared$std::__2::move*'
    'byn$mgfn-shared$std::__2::operator+*'
    'byn$mgfn-shared$std::__2::optional<InputTimeline>*'
    'byn$mgfn-shared$std::__2::optional<ScriptError>*'
    'byn$mgfn-shared$std::__2::set*'
    'byn$mgfn-shared$std::__2::system_error*'
    'byn$mgfn-shared$std::__2::to_string*'
    'byn$mgfn-shared$std::__2::unique_ptr*__hash*'
    'byn$mgfn-shared$std::__2::unique_ptr*__tree*'
    'byn$mgfn-shared$std::__2::unordered_map*'
    'byn$mgfn-shared$std::__2::vector*'
    'std::__2::__construct*'
    'std::__2::__deque*'
    'std::__2::__do_message*'
    'std::__2::__hash*'
    'std::__2::__libcpp*'
    'std::__2::__next_prime*'
    'std::__2::__split_buffer*'
    'std::__2::__throw*'
    'std::__2::__tree*'
    'std::__2::__vector_base*'
    'std::__2::allocator*'
    'std::__2::allocator_traits*'
    'std::__2::basic_string*'
    'std::__2::basic_string*__hash*'
    'std::__2::basic_string*__tree*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__construct*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__deque*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__do_message*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__hash*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__libcpp*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__next_prime*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__split_buffer*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__throw*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__tree*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::__vector_base*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::allocator*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::allocator_traits*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::basic_string*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::chrono*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::copy*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::deque*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::error_code*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::map*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::move*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::operator+*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::optional<InputTimeline>*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::optional<ScriptError>*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::set*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::system_error*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::to_string*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::unordered_map*'
    'std::__2::basic_string<char, std::__2::char_traits<char>, std::__2::allocator<char> > std::__2::vector*'
    'std::__2::chrono*'
    'std::__2::copy*'
    'std::__2::deque*'
    'std::__2::error_code*'
    'std::__2::map*'
    'std::__2::move*'
    'std::__2::operator+*'
    'std::__2::optional<InputTimeline>*'
    'std::__2::optional<ScriptError>*'
    'std::__2::set*'
    'std::__2::system_error*'
    'std::__2::to_string*'
    'std::__2::unique_ptr*__hash*'
    'std::__2::unique_ptr*__tree*'
    'std::__2::unordered_map*'
    'std::__2::vector*'
    'void std::__2::__construct*'
    'void std::__2::__deque*'
    'void std::__2::__do_message*'
    'void std::__2::__hash*'
    'void std::__2::__libcpp*'
    'void std::__2::__next_prime*'
    'void std::__2::__split_buffer*'
    'void std::__2::__throw*'
    'void std::__2::__tree*'
    'void std::__2::__vector_base*'
    'void std::__2::allocator*'
    'void std::__2::allocator_traits*'
    'void std::__2::basic_string*'
    'void std::__2::chrono*'
    'void std::__2::copy*'
    'void std::__2::deque*'
    'void std::__2::error_code*'
    'void std::__2::map*'
    'void std::__2::move*'
    'void std::__2::operator+*'
    'void std::__2::optional<InputTimeline>*'
    'void std::__2::optional<ScriptError>*'
    'void std::__2::set*'
    'void std::__2::system_error*'
    'void std::__2::to_string*'
    'void std::__2::unique_ptr*__hash*'
    'void std::__2::unique_ptr*__tree*'
    'void std::__2::unordered_map*'
    'void std::__2::vector*'
    'std::__2::optional<int> (anonymous namespace)::number*'
    'std::__2::optional<long long> (anonymous namespace)::number*'
    'std::__2::__unique_if*'
    'bool std::__2::operator==*'
    'std::__2::enable_if*'
    'std::__2::pair*'
    'std::__2::error_category*'
)
never_sleeps_json="[$(printf '"%s",' "${never_sleeps[@]}")"
never_sleeps_json="${never_sleeps_json%,}]"
# ASYNCIFY lets the game's blocking waits yield to the browser; -fexceptions
# keeps the quit exception working through it.
em++ "${wasm_flags[@]}" -flto -fexceptions "${sources[@]}" \
    -sASYNCIFY -sASYNCIFY_IMPORTS='["veklija_page_sleep"]' -sASYNCIFY_REMOVE="$never_sleeps_json" -sMALLOC=emmalloc \
    -sFILESYSTEM=0 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16MB -sENVIRONMENT=web,worker \
    --js-library platform/web/veklija_web.js --pre-js "$gen/dos_keys.js" \
    --pre-js platform/web/game_worker.js --pre-js platform/web/page.js \
    --pre-js platform/web/page_layout.js --pre-js platform/web/touch_controls.js --pre-js platform/web/pads.js \
    --pre-js platform/web/notice.js --pre-js platform/web/offline.js --pre-js platform/web/replay_drop.js --pre-js platform/web/worker_host.js \
    -o "$out/veklija.js"
cp platform/web/index.html platform/web/manifest.webmanifest "$out/"
scripts/web-offline.sh "$out"

# What a player downloads, icons aside.
total=0
for f in index.html veklija.js veklija.wasm speaker.wasm manifest.webmanifest service_worker.js; do
    packed="$(gzip -9c "$out/$f" | wc -c)"
    total=$((total + packed))
    printf '%-21s %7d bytes, %6d gzipped\n' "$f" "$(stat -c %s "$out/$f")" "$packed"
done
printf '%-21s %7s        %6d gzipped (icons aside)\n' "the page" "" "$total"
