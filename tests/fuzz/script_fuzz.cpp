// libFuzzer target for the headless runner's scripts: each input is read
// into commands by parse_script, through the reader every machine uses
// (platform/script/script_reader.h: its limits, NUL bytes, a recording's
// cut-off last line), and what it answers is checked for sense. A script
// that parses is then streamed as veklija-headless streams a file
// (ScriptStream: checked, then read again as the clock comes to it) against
// the real program on the headless machine for a few virtual seconds, so
// the scheduling of odd but valid input is exercised too.
// Built by -DVEKLIJA_FUZZ=ON with clang; see tests/fuzz/README.md.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless/session.h"
#include "platform/script/script.h"
#include "platform/script/script_schedule.h"
#include "shell/program.h"
#include "shell/state_report.h"

namespace {

// A second of the program: the title screen and whatever the script's first
// keys open from it. The cost grows with virtual time (the title screen polls
// every millisecond), about half a millisecond a virtual second.
constexpr std::uint64_t virtual_limit_us = 1000000;
// A script of more commands is only parsed: running thousands of shots tells
// nothing new and makes the fuzzer slow.
constexpr std::size_t most_commands_run = 200;

void check(bool holds) {
    if (!holds) std::abort();
}

LineNumber lines_in(const std::string& text) {
    LineNumber lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

void check_sense(const std::string& text, const ParsedScript& parsed) {
    const LineNumber lines = lines_in(text);
    for (const ScriptError& e : parsed.errors) {
        check(e.line >= 1 && e.line <= lines);
        check(!e.message.empty());
    }
    LineNumber previous = 1;
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& c : parsed.script.commands) {
        check(c.line >= previous && c.line <= lines);
        previous = c.line;
        switch (c.kind) {
        case Kind::wait: check(c.a >= 0); break;
        case Kind::key:
        case Kind::extended: check(c.a >= 0 && c.a <= 255); break;
        case Kind::buttons: check(c.a >= 0 && c.a <= 7); break;
        case Kind::shot:
        case Kind::state: check(!c.path.empty() && c.path.find('\0') == std::string::npos); break;
        default: break;
        }
    }
}

const std::filesystem::path& output_folder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f =
            std::filesystem::temp_directory_path() / ("veklija-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(output_folder(), ignored);
        });
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const ParsedScript parsed = parse_script(text);
    check_sense(text, parsed);
    // The streamed reading agrees with the whole one.
    ScriptStream stream(bytes_of(text));
    check(stream.check() == parsed.errors.empty());
    check(stream.errors().size() == parsed.errors.size());
    if (!parsed.errors.empty() || parsed.script.commands.size() > most_commands_run) return 0;

    // Damaged tables are the runner's own business (tools/headless_runner.cpp).
    SessionHooks hooks;
    hooks.program = veklija_main;
    hooks.state_members = game_state_members;
    // Whatever path a script names, its files go into a folder of our own.
    hooks.output_file = [](const std::string&) { return (output_folder() / "output").string(); };
    const int code = run_session(stream, virtual_limit_us, hooks);
    // The program's own 0 or 1, or the runner's time limit; a write into our
    // own folder does not fail.
    check(code == 0 || code == 1 || code == session_time_limit);
    return 0;
}
