// veklija-headless: runs the real program on the headless machine under a
// script and exits with the program's exit code. See platform/headless/script.h
// for the commands.
//
//   veklija-headless [--max-seconds N] SCRIPT      (SCRIPT "-" reads stdin)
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

#include "platform/graphics.h"
#include "platform/headless/session.h"
#include "shell/program.h"
#include "shell/state_report.h"

#if __has_include("platform/stroke_font.h")
#include "platform/stroke_font.h"
#define VEKLIJA_HAVE_FONT_DAMAGE 1
#endif

namespace {

int usage() {
    std::fputs("usage: veklija-headless [--max-seconds N] SCRIPT\n", stderr);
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

// Registration is handed a copy of the table with a byte spoilt.
bool damage(DamagedTable which) {
    static std::vector<std::uint8_t> copy;
    GraphicsTables& tables = graphics_tables();
    switch (which) {
    case DamagedTable::none: return true;
    case DamagedTable::driver:
        copy = damaged_copy_of_driver_table();
        tables.driver = copy.data();
        return true;
    case DamagedTable::small_font:
    case DamagedTable::triplex_font:
#ifdef VEKLIJA_HAVE_FONT_DAMAGE
        if (which == DamagedTable::small_font) {
            copy = damaged_copy_of_font_table(tables.small_font);
            tables.small_font = copy.data();
        } else {
            copy = damaged_copy_of_font_table(tables.triplex_font);
            tables.triplex_font = copy.data();
        }
        return true;
#else
        return false;
#endif
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double max_seconds = 3600;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--max-seconds" && i + 1 < argc) {
            char* end = nullptr;
            max_seconds = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(max_seconds > 0)) return usage();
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
    if (!damage(parsed.script.damage)) {
        std::fputs("veklija-headless: this build has no way to damage a font table\n", stderr);
        return session_bad_script;
    }

    SessionHooks hooks;
    hooks.program = veklija_main;
    hooks.state_members = game_state_members;
    return run_session(parsed.script, static_cast<std::uint64_t>(max_seconds * 1e6), hooks);
}
