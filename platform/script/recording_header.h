#pragma once
// The first line of a recording: which program made it and of which game,
//   # veklija-recording program=1.0 game=veklija-dos
// a comment to the script reader, so any version reads any recording; the
// player is told (on standard error) when one was made by another version,
// whose timing may differ, instead of it playing on silently.

#include <optional>
#include <string>

// This program's version, as --version prints it.
inline constexpr const char* program_version = "1.0";
// The game it runs: the DOS original's rules and screens as ported here.
inline constexpr const char* game_identity = "veklija-dos";

struct RecordingHeader {
    std::string program;  // the version of the program that recorded it
    std::string game;
};

// The header line, without its newline.
std::string recording_header();

// The header of a recording's text (its first line), or nothing when the
// first line is none (a script written by hand, a recording of before).
std::optional<RecordingHeader> parse_recording_header(const std::string& text);

// What to warn a player of before `text` plays, empty when nothing:
// another version's recording, another game's, or one without a header.
std::string recording_warning(const std::string& path, const std::string& text);
