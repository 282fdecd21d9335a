#pragma once
// Scripted sessions for the headless machine: one command a line, a cursor
// in time that only `wait` moves, everything else happening at the cursor.
// The commands are listed in platform/script/README.md.

#include <cstdint>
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

ParsedScript parse_script(const std::string& text);

// The key code of a `key` argument: one printable character, or a name such
// as Esc, Enter, Up, F1. Extended keys answer their scan code with
// `extended` set.
struct KeyCode {
    std::uint8_t code = 0;
    bool extended = false;
};
std::optional<KeyCode> key_by_name(const std::string& name);
