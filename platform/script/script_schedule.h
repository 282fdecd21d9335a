#pragma once
// A parsed script laid out on an input timeline: the headless session and
// the desktop's --replay schedule a script the same way. Shots and state
// dumps are the caller's (the desktop takes none); after the last command
// the window is closed.

#include <functional>
#include <string>

#include "platform/script/script.h"
#include "platform/live/input_timeline.h"

struct ScriptOutputs {
    std::function<void(const std::string& path)> shot;   // may be empty: ignored
    std::function<void(const std::string& path)> state;  // may be empty: ignored
};

void schedule_script(const Script& script, InputSchedule& schedule, const ScriptOutputs& outputs);
