#include "platform/script/replay_file.h"

#include <fstream>
#include <sstream>

#include "platform/script/recording_header.h"
#include "platform/script/script.h"
#include "platform/script/script_schedule.h"

bool load_replay(const std::string& path, SessionConfig& config, InputTimeline& input, std::string& error,
                 std::string* warning) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "veklija: cannot read the recording " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const ParsedScript parsed = parse_script(text.str());
    if (!parsed.errors.empty()) {
        for (const ScriptError& e : parsed.errors)
            error += path + ":" + std::to_string(e.line) + ": " + e.message + "\n";
        error.pop_back();
        return false;
    }
    if (warning != nullptr) *warning = recording_warning(path, text.str());
    config = parsed.script.config;
    InputSchedule schedule(input);
    schedule_script(parsed.script, schedule, {});
    return true;
}
