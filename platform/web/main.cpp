// Veklija in the browser: boot the emulated PC on the web machine and run.
// Like shell/main.cpp this sits above every layer. The page may hand over a
// script (?script=NAME.txt, the headless runner's format) and a seed
// (?seed=N); the game itself takes neither.

#include <emscripten.h>
#include <emscripten/emmalloc.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/headless/state_dump.h"
#include "platform/live/dev_log.h"
#include "platform/pc/emulated_pc.h"
#include "platform/script/script_schedule.h"
#include "platform/web/page_bindings.h"
#include "platform/web/web_machine.h"
#include "shell/damaged_tables.h"
#include "shell/program.h"
#include "shell/state_report.h"

namespace {
// The fetched script's bytes stay in the page; the reader takes them a
// chunk at a time (platform/script/script_reader.h), so a recording of hours
// costs the module's heap nothing and a NUL byte is read as the runner reads it.
std::int64_t page_script_bytes(std::uint64_t offset, char* into, std::size_t size) {
    return static_cast<std::int64_t>(
        veklija_page_script_read(static_cast<double>(offset), into, static_cast<int>(size)));
}

// A test hook arms it: the next pump calls through a null function pointer,
// a trap in the running module as a fault of ours would be one.
volatile bool trap_armed = false;
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void veklija_test_trap_soon() { trap_armed = true; }

// Test hooks: the bytes of the module's heap in use now, and the most it
// ever claimed from its memory (window.veklija.heapInUse(), heapClaimed()).
extern "C" EMSCRIPTEN_KEEPALIVE double veklija_heap_claimed() {
    return static_cast<double>(emmalloc_dynamic_heap_size());
}
extern "C" EMSCRIPTEN_KEEPALIVE double veklija_heap_in_use() {
    return static_cast<double>(emmalloc_dynamic_heap_size() - emmalloc_free_dynamic_memory());
}

void web_trap_if_armed() {
    if (!trap_armed) return;
    trap_armed = false;
    void (*volatile nothing)() = nullptr;
    nothing();
}

int main() {
    WebSetup setup;
    std::unique_ptr<ScriptStream> script;
    if (veklija_page_script_size() >= 0) {
        script = std::make_unique<ScriptStream>(page_script_bytes);
        const bool good = script->check();
        for (const std::string& line : script->problems("script")) std::printf("%s\n", line.c_str());
        if (!good) {
            std::fflush(stdout);
            veklija_page_ended(2);
            return 2;
        }
        if (const std::string note = script->note("script"); !note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
        damage_graphics_tables(script->setup().damage);
        setup.script = script.get();
    }
    const double seed = veklija_page_seed();
    if (seed >= 0) setup.seed = static_cast<std::uint32_t>(seed);

    // ?devlog: the lines veklija-headless --dev-log writes, to the page's test hook.
    DevLog log;
    if (veklija_page_wants_dev_log() != 0) {
        log.open_lines([](const char* line) { veklija_page_dev_log(line); });
        set_pc_trace(&log);
    }

    setup.state_members = game_state_members;
    WebMachine web(std::move(setup));
    boot_pc(web);
    int code = 0;
    for (;;) {
        try {
            code = veklija_main();
            break;
        } catch (const RestartRequested&) {
            boot_pc(web);  // a recording played again from its start
        }
    }
    std::fflush(stdout);
    detach_machine();
    set_pc_trace(nullptr);
    veklija_page_ended(code);
    return code;
}

// Test hook: the state dump of this moment, as the runner's `state` writes
// it (window.veklija.stateNow() in the page).
extern "C" EMSCRIPTEN_KEEPALIVE const char* veklija_state_now() {
    static std::string json;
    if (!machine_booted()) return "{}";
    json = json_object({platform_state_members(machine().now_us()), game_state_members()});
    return json.c_str();
}
