#pragma once
// Runs a program on the headless machine under a script: input is scheduled
// at the script's times, shots and state dumps are taken at the first
// platform call at or after theirs, and after the last command the window is
// closed, so the program ends as a player closing it would.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/headless/headless_machine.h"
#include "platform/script/script.h"
#include "platform/script/script_schedule.h"

struct SessionHooks {
    std::function<int()> program;                     // the program's main
    std::function<std::string()> state_members;       // JSON members of the layers above platform/
    std::function<void(std::uint64_t end_us)> ended;  // the program ended by itself at that virtual time
    // The file a script's shot or state path names; the path itself when empty.
    std::function<std::string(const std::string&)> output_file;
    // Writes a script's shot (".png") or state (".json") file with `write`
    // and answers empty or the problem; when given, output_file is unused.
    std::function<std::string(const std::string& path, const char* extension,
                              const std::function<std::string(std::FILE*)>& write)>
        write_output;
};

// Exit codes of a session besides the program's own.
inline constexpr int session_bad_script = 2;
inline constexpr int session_output_failed = 2;
inline constexpr int session_time_limit = 3;

// Runs the script and returns the program's exit code (or one of the above).
// The program's standard output goes where ours goes; problems go to stderr.
int run_session(const Script& script, std::uint64_t time_limit_us, const SessionHooks& hooks);
// The same for a checked script streamed from its file (ScriptStream::check).
int run_session(ScriptStream& script, std::uint64_t time_limit_us, const SessionHooks& hooks);
