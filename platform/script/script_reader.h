#pragma once
// Reading a script or a recording, the same way on every machine: a line at
// a time from wherever its bytes are (a file, standard input, the page's
// fetch), never holding it whole, within clear limits:
//   - a line holds at most script_line_limit bytes (its newline aside),
//   - a script holds at most script_size_limit bytes,
//   - a NUL byte is refused (a binary file, /dev/zero),
// each told as SCRIPT:LINE: message, and the reading stops there.
// A recording (its first line is recording_header()) whose last line has no
// newline was cut while it was written (a kill, a full disk): that line is
// dropped. A hand-written script's last line runs with or without one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/script/script.h"

inline constexpr std::size_t script_line_limit = 4096;
// 1 GiB: a recording grows by about 26 bytes an input (`at` and `move`), so
// this is 11 hours of a 1000 Hz mouse moving all the time, or 180 hours of
// one at 60 Hz.
inline constexpr std::uint64_t script_size_limit = std::uint64_t{1} << 30;

// Up to `size` bytes of the script from `offset` on into `into`: answers how
// many (0 at the end), or -1 with errno set when the read failed.
using ScriptBytes = std::function<std::int64_t(std::uint64_t offset, char* into, std::size_t size)>;

// The bytes of a text held in memory (it must outlive the reading).
ScriptBytes bytes_of(const std::string& text);

// Opens a script file ("-": standard input). A regular file is read where it
// is; anything else (a pipe, a device) is kept in an unnamed temporary file
// as it is read, so it can be read twice. Empty with `problem` set (the
// system's words, e.g. "No such file or directory") when it cannot be read.
ScriptBytes open_script_file(const std::string& path, std::string& problem);

class ScriptLines {
public:
    // Reads at most `end` bytes; more than `size_limit` is an error.
    explicit ScriptLines(ScriptBytes bytes, std::uint64_t end = script_size_limit + 1,
                         std::uint64_t size_limit = script_size_limit);
    // The next line (without its newline); false at the end or on a problem.
    bool next(std::string& line);
    LineNumber line_number() const { return line_; }
    // What stopped the reading before its end: line 0 for a failed read.
    const std::optional<ScriptError>& error() const { return error_; }
    // The bytes of the lines handed out, their newlines included.
    std::uint64_t consumed() const { return consumed_; }
    bool is_recording() const { return recording_; }
    // The line number of an unfinished last line of a recording left out, or 0.
    LineNumber dropped_unfinished() const { return dropped_; }

private:
    bool fill();
    std::string too_long() const;
    ScriptBytes bytes_;
    std::uint64_t end_;
    std::uint64_t limit_;
    std::unique_ptr<char[]> chunk_;
    std::size_t chunk_at_ = 0;
    std::size_t chunk_size_ = 0;
    std::uint64_t read_ = 0;  // bytes taken from the source
    std::uint64_t consumed_ = 0;
    LineNumber line_ = 0;
    bool recording_ = false;
    bool at_end_ = false;
    LineNumber dropped_ = 0;
    std::optional<ScriptError> error_;
};

// One problem as the runner, the desktop and the page tell it.
std::string script_error_text(const std::string& name, const ScriptError& e);
