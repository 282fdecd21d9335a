#pragma once
// A script or recording file opened and checked the way every machine does
// it (the runner, the desktop's --replay, the live session's replay): the
// one reader (script_reader.h), the same messages. On a problem `error`
// holds every line to show: "cannot read PATH: REASON", or each line the
// reader refused as "path:line: message". A note on a recording's cut-off
// last line goes to standard error.

#include <memory>
#include <string>

#include "platform/live/input_timeline.h"
#include "platform/script/script_schedule.h"
#include "platform/script/session_config.h"

// Checked (`output_path` judges shot and state paths, when given); the
// caller attaches the stream where its input goes.
bool open_replay(const std::string& path, std::unique_ptr<ScriptStream>& stream, std::string& error,
                 const ScriptStream::PathCheck& output_path = {});

// For a live machine's replay: `input` is fed from the stream as the clock
// comes to it (shots and state dumps are not taken; the last line closes).
// The stream must outlive the timeline's use; the timeline may be moved.
// A file that cannot be read at all is told with "veklija: " before it.
bool load_replay(const std::string& path, std::unique_ptr<ScriptStream>& stream, InputTimeline& input,
                 std::string& error);

// The same laid out whole at once, with its set-up into `config` (tests).
bool load_replay(const std::string& path, SessionConfig& config, InputTimeline& input, std::string& error);
