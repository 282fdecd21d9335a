// veklija-headless: runs the real program on the headless machine under a
// script and exits with the program's exit code. See platform/script/script.h
// for the commands.
//
//   veklija-headless [--max-seconds N] [--dev-log FILE] [--output-dir DIR] [--allow-any-path]
//                    [--overwrite] [--summary] SCRIPT
//   (SCRIPT "-" or "/dev/stdin" reads stdin)
//
// A script's shot and state files are written only as new files inside the
// output folder (the current one unless --output-dir) or the script's own
// (none for standard input), named *.png and *.json, no part of the path
// starting with a dot and no link on the way; a file that was there before
// the run is never replaced unless --overwrite. --allow-any-path allows any
// folder, the other rules still hold (platform/headless/output_place.h).
//
// --summary prints how the session ends on standard output: the last game's
// score, level and rows, and the virtual length in milliseconds, a way to
// check the score a recording claims.
//
// --dev-log writes the virtual time of every speaker change and a hash of
// every presented frame (platform/live/dev_log.h), as the desktop's --dev-log does.
//
// Without --max-seconds a run may last an hour of virtual time, or a
// recording as long as it is and a minute more.
//
// Exit codes besides the program's: 2 for a bad script or command line, a
// shot/state file that could not be written, or a developer log whose
// writing failed (told at once; the run goes on), 3 when the virtual time
// limit (default 3600 s) stops the run.

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/headless/output_place.h"
#include "platform/headless/session.h"
#include "platform/headless/state_dump.h"
#include "platform/live/dev_log.h"
#include "platform/live/output_failure.h"
#include "platform/live/utf8_path.h"
#include "platform/script/recording_header.h"
#include "platform/script/replay_file.h"
#include "shell/damaged_tables.h"
#include "shell/program.h"
#include "shell/state_report.h"

namespace {

constexpr const char* usage_line =
    "usage: veklija-headless [--max-seconds N] [--dev-log FILE] [--output-dir DIR] [--allow-any-path] "
    "[--overwrite] [--summary] SCRIPT\n"
    "  SCRIPT - (or /dev/stdin) reads standard input. Shots (*.png) and state files (*.json) go into the\n"
    "  current folder or --output-dir DIR, or the script's own; never a name starting with a dot, never\n"
    "  through a link, never over a file this run did not write unless --overwrite. --allow-any-path\n"
    "  allows any folder.\n";

// A command line it cannot take: what was wrong, then how to ask.
int usage(const std::string& problem) {
    std::fprintf(stderr, "veklija-headless: %s\n%s", problem.c_str(), usage_line);
    return session_bad_script;
}

// The virtual time limit in microseconds: at least one (0 would mean no
// limit) and small enough that the clock's 64-bit microseconds hold it.
constexpr double max_seconds_allowed = 1e9;
std::optional<std::uint64_t> time_limit_us(const char* text) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(seconds)) return std::nullopt;
    if (seconds < 1e-6 || seconds > max_seconds_allowed) return std::nullopt;
    return static_cast<std::uint64_t>(std::llround(seconds * 1e6));
}

// The script's own folder, where its outputs may go too: none for standard
// input, a pipe or a device (/dev/fd/N, a device's folder is no place for files).
std::string script_folder(const std::string& path) {
    if (path == "-") return {};
    std::error_code error;
    const std::filesystem::path script = path_from_utf8(path);
    if (!std::filesystem::is_regular_file(script, error)) return {};
    const std::filesystem::path folder = std::filesystem::absolute(script, error).lexically_normal().parent_path();
    for (const char* system : {"/dev", "/proc"}) {
        const std::filesystem::path top = system;
        if (std::mismatch(top.begin(), top.end(), folder.begin(), folder.end()).first == top.end()) return {};
    }
    const std::string own = utf8_of(script.parent_path());
    return own.empty() ? "." : own;
}

int run(int argc, char** argv) {
    // A file-size limit then fails the write, which is reported, instead of
    // killing the runner in the middle of a file.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);  // (Windows has no such limit)
#endif
    std::uint64_t limit_us = 3600000000u;
    bool limit_given = false;
    std::string path;
    std::string dev_log_path;
    bool summary = false;
    OutputPlace place;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--max-seconds" && i + 1 < argc) {
            const auto limit = time_limit_us(argv[++i]);
            if (!limit) {
                std::fprintf(
                    stderr,
                    "veklija-headless: --max-seconds takes a number of seconds from 0.000001 to %.0f, not '%s'\n",
                    max_seconds_allowed, argv[i]);
                return session_bad_script;
            }
            limit_us = *limit;
            limit_given = true;
        } else if (arg == "--dev-log" && i + 1 < argc) {
            dev_log_path = argv[++i];
        } else if (arg == "--summary") {
            summary = true;
        } else if (arg == "--output-dir" && i + 1 < argc) {
            place.folder = argv[++i];
            std::error_code error;
            if (place.folder.empty() || !valid_utf8(place.folder) ||
                !std::filesystem::is_directory(path_from_utf8(place.folder), error)) {
                std::fprintf(stderr, "veklija-headless: --output-dir takes a folder, not '%s'\n", place.folder.c_str());
                return session_bad_script;
            }
        } else if (arg == "--allow-any-path") {
            place.any_path = true;
        } else if (arg == "--overwrite") {
            place.overwrite = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(usage_line, stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("veklija-headless %s\n", veklija_version);
            return 0;
        } else if (path.empty() && (arg == "-" || arg[0] != '-')) {
            path = arg;
        } else if (arg[0] == '-' && arg != "-") {
            const bool takes_value = arg == "--max-seconds" || arg == "--dev-log" || arg == "--output-dir";
            return usage(takes_value ? arg + " needs a value" : "unknown option '" + arg + "'");
        } else {
            return usage("one script at a time: '" + path + "' and '" + arg + "'");
        }
    }
    if (path.empty()) return usage("no script given");

    set_output_program_name("veklija-headless");
    std::unique_ptr<ScriptStream> script;
    std::string problem;
    if (path == "/dev/stdin") path = "-";  // the same thing, whatever /dev/stdin leads to
    if (!valid_utf8(path)) return usage("the script's name is not valid UTF-8");
    if (const std::string folder = script_folder(path); !folder.empty()) place.allowed.push_back(folder);
    if (!open_replay(path, script, problem, [&place](const std::string& p) { return output_path_problem(place, p); })) {
        std::fprintf(stderr, "%s%s\n", script ? "" : "veklija-headless: ", problem.c_str());
        return session_bad_script;
    }
    if (path != "-") {
        if (const std::string warning = recording_warning_for_file(path); !warning.empty())
            std::fprintf(stderr, "%s\n", warning.c_str());
    }
    // A recording longer than the usual limit plays to its end.
    if (!limit_given && script->is_recording()) limit_us = std::max(limit_us, script->length_us() + 60000000u);
    damage_graphics_tables(script->setup().damage);
    DevLog log;
    if (!dev_log_path.empty()) {
        if (!log.open(dev_log_path)) {
            std::fprintf(stderr, "veklija-headless: cannot create %s\n", dev_log_path.c_str());
            return session_output_failed;
        }
        set_pc_trace(&log);
    }
    struct Unset {
        ~Unset() { set_pc_trace(nullptr); }
    } unset;

    SessionHooks hooks;
    hooks.program = veklija_main;
    hooks.state_members = game_state_members;
    if (summary) {
        hooks.ended = [](std::uint64_t end_us) {
            std::printf("%slength_ms %s\n", game_summary_lines().c_str(), json_ms(end_us).c_str());
            std::fflush(stdout);
        };
    }
    OutputWriter outputs(place);
    hooks.write_output = [&outputs](const std::string& p, const char* extension,
                                    const std::function<std::string(std::FILE*)>& write) {
        return outputs.write(p, extension, write);
    };
    const int code = run_session(*script, limit_us, hooks);
    set_pc_trace(nullptr);
    log.close();
    return exit_code_after_outputs(code);
}

}  // namespace

int main(int argc, char** argv) {
    // Names are checked before they reach std::filesystem; should one still
    // be refused there (Windows takes only UTF-8), it is told, not a crash.
    try {
        return run(argc, argv);
    } catch (const std::filesystem::filesystem_error& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "veklija-headless: %s\n", error.what());
        return session_output_failed;
    }
}
