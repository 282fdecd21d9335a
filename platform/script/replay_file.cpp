#include "platform/script/replay_file.h"

#include <cstdio>

bool open_replay(const std::string& path, std::unique_ptr<ScriptStream>& stream, std::string& error,
                 const ScriptStream::PathCheck& output_path) {
    std::string problem;
    ScriptBytes bytes = open_script_file(path, problem);
    if (!bytes) {
        error = "cannot read " + path + ": " + problem;
        return false;
    }
    stream = std::make_unique<ScriptStream>(std::move(bytes));
    if (!stream->check(output_path)) {
        error.clear();
        for (const std::string& line : stream->problems(path)) error += (error.empty() ? "" : "\n") + line;
        return false;
    }
    if (const std::string note = stream->note(path); !note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    return true;
}
