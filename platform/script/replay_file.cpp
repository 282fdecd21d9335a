/*
 * Opens a script as a stream, checks it, and then lets its input reach a timeline, either through
 * the attached stream or all at once. The overloads build on each other, so both ways of loading
 * pass the same check.
 */
#include "platform/script/replay_file.h"

#include <cstdio>

bool open_replay(const std::string& path, std::unique_ptr<ScriptStream>& stream, std::string& error,
                 const ScriptStream::PathCheck& output_path) {
    // After a failure the stream tells which kind it was: still null when the file could not be
    // read, set when the check refused its contents. load_replay relies on this.
    stream.reset();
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

bool load_replay(const std::string& path, std::unique_ptr<ScriptStream>& stream, InputTimeline& input,
                 std::string& error) {
    if (!open_replay(path, stream, error)) {
        if (!stream) error = "veklija: " + error;  // the file itself could not be read
        return false;
    }
    stream->attach(input, {});
    return true;
}

bool load_replay(const std::string& path, SessionConfig& config, InputTimeline& input, std::string& error) {
    std::unique_ptr<ScriptStream> stream;
    if (!load_replay(path, stream, input, error)) return false;
    config = stream->setup().config;
    // The local stream dies on return, so the feed must be cleared after feed_all.
    stream->feed_all(input);
    input.set_feed({});  // the stream goes now; all of it is on the timeline
    return true;
}
