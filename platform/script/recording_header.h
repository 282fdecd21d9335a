#pragma once
// The first line of every recording: it names the program and its version,
// so a reader knows a recording from a hand-written script and which
// program wrote it:
//   # veklija 1.0 recording

#include <optional>
#include <string>

// The program's version, as `veklija --version` prints it.
inline constexpr const char* veklija_version = "1.0";

// The header line, without its newline.
std::string recording_header();
// The version a header line names, or nothing when the line is not one.
std::optional<std::string> parse_recording_header(const std::string& line);

// What to warn a player of before a recording plays, from its first line:
// one made by another version of the program (whose timing may differ)
// plays with this said on standard error, never silently; empty for this
// version's recordings and for scripts written by hand (no header).
std::string recording_warning(const std::string& path, const std::string& first_line);
// The same for a file, from its first line.
std::string recording_warning_for_file(const std::string& path);
