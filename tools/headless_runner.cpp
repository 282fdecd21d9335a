// veklija-headless: runs the real program on the headless machine under a
// script and exits with the program's exit code. See platform/headless/script.h
// for the commands.
//
//   veklija-headless [--max-seconds N] [--dev-log FILE] SCRIPT   (SCRIPT "-" reads stdin)
//
// --dev-log writes the virtual time of every speaker change and a hash of
// every presented frame (platform/dev_log.h), as the desktop's --dev-log does.
//
// Exit codes besides the program's: 2 for a bad script or command line or a
// shot/state file that could not be written, 3 when the virtual time limit
// (default 3600 s) stops the run.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/dev_log.h"
#include "platform/graphics.h"
#include "platform/headless/session.h"
#include "platform/stroke_font.h"
#include "shell/program.h"
#include "shell/state_report.h"


namespace {

int usage() {
    std::fputs("usage: veklija-headless [--max-seconds N] [--dev-log FILE] SCRIPT\n", stderr);
    return session_bad_script;
}

bool read_all(const std::string& path, std::string& text) {
    std::ostringstream buffer;
    if (path == "-") {
        buffer << std::cin.rdbuf();
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        buffer << in.rdbuf();
    }
    text = buffer.str();
    return true;
}

// Registration is handed a copy of each table named, with a byte spoilt.
void damage(const std::vector<DamagedTable>& tables_to_damage) {
    static std::vector<std::uint8_t> driver, small_font, triplex_font;
    GraphicsTables& tables = graphics_tables();
    for (DamagedTable which : tables_to_damage) {
        switch (which) {
        case DamagedTable::driver:
            driver = damaged_copy_of_driver_table();
            tables.driver = driver.data();
            break;
        case DamagedTable::small_font:
            small_font = damaged_copy_of_font_table(tables.small_font);
            tables.small_font = small_font.data();
            break;
        case DamagedTable::triplex_font:
            triplex_font = damaged_copy_of_font_table(tables.triplex_font);
            tables.triplex_font = triplex_font.data();
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    double max_seconds = 3600;
    std::string path;
    std::string dev_log_path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--max-seconds" && i + 1 < argc) {
            char* end = nullptr;
            max_seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(max_seconds > 0)) return usage();
        } else if (arg == "--dev-log" && i + 1 < argc) {
            dev_log_path = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else if (path.empty() && (arg == "-" || arg[0] != '-')) {
            path = arg;
        } else {
            return usage();
        }
    }
    if (path.empty()) return usage();

    std::string text;
    if (!read_all(path, text)) {
        std::fprintf(stderr, "veklija-headless: cannot read %s\n", path.c_str());
        return session_bad_script;
    }
    const ParsedScript parsed = parse_script(text);
    for (const ScriptError& e : parsed.errors) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), e.line, e.message.c_str());
    }
    if (!parsed.errors.empty()) return session_bad_script;
    damage(parsed.script.damage);
    DevLog log;
    if (!dev_log_path.empty()) {
        if (!log.open(dev_log_path)) {
            std::fprintf(stderr, "veklija-headless: cannot create %s\n", dev_log_path.c_str());
            return session_output_failed;
        }
        set_dev_log(&log);
    }
    struct Unset {
        ~Unset() { set_dev_log(nullptr); }
    } unset;

    SessionHooks hooks;
    hooks.program = veklija_main;
    hooks.state_members = game_state_members;
    return run_session(parsed.script, static_cast<std::uint64_t>(max_seconds * 1e6), hooks);
}
