#pragma once
// Scripted sessions for the headless machine: one command a line, a cursor
// in time that only `wait` moves, everything else happening at the cursor.
// The commands are listed in platform/script/README.md.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/session_config.h"

// Counted in 64 bits: a script may be longer than 2^31 lines.
using LineNumber = std::int64_t;

// A table registration is handed a damaged copy of.
enum class DamagedTable { driver, small_font, triplex_font };

struct ScriptCommand {
    enum class Kind { wait, at, key, extended, move, buttons, click, shot, state };
    Kind kind = Kind::wait;
    LineNumber line = 0;
    std::int64_t a = 0;  // frames, microseconds (at), code, x or button mask
    std::int64_t b = 0;  // y
    std::string path;    // shot and state files
};

struct Script {
    SessionConfig config;
    std::vector<DamagedTable> damage;  // each `damage` line adds one
    std::vector<ScriptCommand> commands;
};

struct ScriptError {
    LineNumber line = 0;
    std::string message;
};

struct ParsedScript {
    Script script;
    std::vector<ScriptError> errors;  // empty when the script is good
};

// The most errors a parse keeps to tell; error_count() says how many there were.
inline constexpr std::size_t script_errors_told = 100;

// The latest virtual time a script may reach: the longest run the headless
// runner's --max-seconds allows (1e9 s, about 31 years). A `wait` or `at`
// beyond it is refused, so the cursor's microseconds never wrap.
inline constexpr std::uint64_t script_time_limit_us = 1000000000ull * 1000000ull;

// Reads a script a line at a time, so a long one is never held whole: the
// set-up goes into script().config and damage, each command is appended to
// script().commands (a caller that streams takes them out as it goes).
class ScriptParser {
public:
    ScriptParser();
    ~ScriptParser();
    ScriptParser(const ScriptParser&) = delete;
    ScriptParser& operator=(const ScriptParser&) = delete;

    void line(LineNumber number, const std::string& text);
    // A problem of the reading itself (platform/script/script_reader.h) at that line.
    void error(LineNumber number, const std::string& message);
    Script& script();
    const std::vector<ScriptError>& errors() const;  // the first script_errors_told
    std::uint64_t error_count() const;
    ParsedScript take();

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A whole script held in memory (tests, the fuzz target): read through the
// same reader as a file, with its limits.
ParsedScript parse_script(const std::string& text);

// The key code of a `key` argument: one printable character, or a name such
// as Esc, Enter, Up, F1. Extended keys answer their scan code with
// `extended` set.
struct KeyCode {
    std::uint8_t code = 0;
    bool extended = false;
};
std::optional<KeyCode> key_by_name(const std::string& name);
