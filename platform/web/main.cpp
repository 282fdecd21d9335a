// Veklija in the browser: boot the emulated PC on the web machine and run.
// Like shell/main.cpp this sits above every layer. The page may hand over a
// script (?script=NAME.txt, the headless runner's format) and a seed
// (?seed=N); the game itself takes neither.

#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/live/dev_log.h"
#include "platform/pc/emulated_pc.h"
#include "platform/script/script.h"
#include "platform/headless/state_dump.h"
#include "platform/web/page_bindings.h"
#include "platform/web/web_machine.h"
#include "shell/damaged_tables.h"
#include "shell/program.h"
#include "shell/state_report.h"

int main() {
    WebSetup setup;
    if (char* text = veklija_page_script()) {
        ParsedScript parsed = parse_script(text);
        std::free(text);
        for (const ScriptError& e : parsed.errors) std::printf("script:%" PRId64 ": %s\n", e.line, e.message.c_str());
        if (!parsed.errors.empty()) {
            std::fflush(stdout);
            veklija_page_ended(2);
            return 2;
        }
        damage_graphics_tables(parsed.script.damage);
        setup.script = std::move(parsed.script);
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
