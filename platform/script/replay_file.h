#pragma once
// A recording (or any script) read from a file and laid out on an input
// timeline for a live machine to replay: its set-up into `config`, its
// input into `input`, scheduled exactly as the headless runner schedules it
// (shots and state dumps are not taken; the last line closes).

#include <string>

#include "platform/live/input_timeline.h"
#include "platform/script/session_config.h"

// false, with the reason in `error` (the file, or each line the reader
// refused as "path:line: message"), when it cannot be read or parsed.
// A recording made by another version plays, with `warning` set (see
// platform/script/recording_header.h) when one is asked for.
bool load_replay(const std::string& path, SessionConfig& config, InputTimeline& input, std::string& error,
                 std::string* warning = nullptr);
