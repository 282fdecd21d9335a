#pragma once
// Opening and checking a script or recording file the way every machine
// does it (the runner, the desktop's --replay): the same reader, the same
// messages. On a problem, `error` holds every line to show.

#include <memory>
#include <string>

#include "platform/script/script_schedule.h"

// A note on a recording's cut-off last line goes to standard error.
bool open_replay(const std::string& path, std::unique_ptr<ScriptStream>& stream, std::string& error,
                 const ScriptStream::PathCheck& output_path = {});
