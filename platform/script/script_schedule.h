#pragma once
// A script laid out on an input timeline: the headless session, the
// desktop's --replay and the page schedule a script the same way. Shots and
// state dumps are the caller's (the desktop takes none); after the last
// command the window is closed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/live/input_timeline.h"
#include "platform/script/script.h"
#include "platform/script/script_reader.h"

struct ScriptOutputs {
    std::function<void(const std::string& path)> shot;   // may be empty: ignored
    std::function<void(const std::string& path)> state;  // may be empty: ignored
};

// A whole parsed script, at once (tests).
void schedule_script(const Script& script, InputSchedule& schedule, const ScriptOutputs& outputs);

// A script streamed from its bytes: check() reads it through once, for its
// set-up and every error, holding nothing of it; attach() then has the
// timeline read its commands again as the clock comes to them, so memory
// stays the same for a script of a minute or of hours. The second reading
// stops where the first did, so a recording still being written plays what
// was checked.
class ScriptStream {
public:
    explicit ScriptStream(ScriptBytes bytes) : bytes_(std::move(bytes)) {}
    ScriptStream(const ScriptStream&) = delete;
    ScriptStream& operator=(const ScriptStream&) = delete;

    // false when the script is bad: errors() holds the first of them.
    // `output_path`, when given, judges each shot and state path: an empty
    // answer is fine, else it is the line's error.
    using PathCheck = std::function<std::string(const std::string& path)>;
    bool check(const PathCheck& output_path = {});
    const std::vector<ScriptError>& errors() const { return errors_; }
    std::uint64_t error_count() const { return error_count_; }
    // The script's set-up: config and damage (commands empty).
    const Script& setup() const { return setup_; }
    bool is_recording() const { return recording_; }
    // The line of a recording's cut-off last line, left out; 0 when none.
    LineNumber dropped_unfinished() const { return dropped_; }
    // What check() found, a line each, as every machine tells it:
    // NAME:LINE: message (or "cannot read NAME: ..."), and a last line
    // counting the rest past the first script_errors_told.
    std::vector<std::string> problems(const std::string& name) const;
    // A note on a recording's last line left out, or an empty string.
    std::string note(const std::string& name) const;

    // From here on the timeline reads the script's commands in each
    // delivery, up to the moment delivered and a piece (feed_piece_events)
    // at a time, and closes the window after the last; its horizon is where
    // the reading stands. The stream must outlive the timeline's use.
    // Attached again, it reads from the start again (a recording watched
    // from its start again).
    void attach(InputTimeline& timeline, const ScriptOutputs& outputs);
    // The virtual moment the script's close comes at (its length), read
    // through from its start a piece at a time; attach() again after.
    std::uint64_t length_us();
    // Events the rest of the script holds, read on to its end (after a run
    // the program ended early), the close not counted.
    std::size_t events_left();
    // Lays out all the rest now, the close included (tests).
    void feed_all(InputTimeline& timeline) {
        while (!closed_) feed(UINT64_MAX, timeline);
    }

    // The most events a feed adds at once.
    static constexpr std::size_t feed_piece_events = 64;

private:
    void read_from_start();
    void feed(std::uint64_t until_us, InputTimeline& timeline);
    bool read_command();
    ScriptBytes bytes_;
    std::vector<ScriptError> errors_;
    std::uint64_t error_count_ = 0;
    Script setup_;
    bool recording_ = false;
    LineNumber dropped_ = 0;
    std::uint64_t checked_bytes_ = 0;
    // The second reading.
    std::unique_ptr<ScriptLines> lines_;
    std::unique_ptr<ScriptParser> parser_;
    std::uint64_t cursor_us_ = 0;  // the schedule's cursor between feeds
    ScriptOutputs outputs_;
    std::size_t next_command_ = 0;
    bool closed_ = false;
};
