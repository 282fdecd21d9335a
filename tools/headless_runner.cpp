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

#include "platform/headless/session.h"
#include "shell/damaged_tables.h"
#include "shell/program.h"
#include "shell/state_report.h"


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
    damage_graphics_tables(parsed.script.damage);

    SessionHooks hooks;
    hooks.program = veklija_main;
    hooks.state_members = game_state_members;
    return run_session(parsed.script, static_cast<std::uint64_t>(max_seconds * 1e6), hooks);
}
