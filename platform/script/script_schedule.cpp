/*
 * Turns script commands into timed input on a timeline, either a whole parsed script at once or
 * streamed from its bytes in two passes. The first pass parses line by line for errors and set-up
 * and notes how far it read. The second starts again within that limit, and each feed takes
 * commands up to a given moment, then hands its cursor on to the next.
 */
#include "platform/script/script_schedule.h"

namespace {

// Waits and `at` only move the schedule's cursor, and later commands are placed from there, so
// commands must come in script order.
void schedule_command(const ScriptCommand& c, InputSchedule& schedule, const ScriptOutputs& outputs) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
    case Kind::wait: schedule.wait_frames(c.a); break;
    case Kind::at: schedule.at_us(static_cast<std::uint64_t>(c.a)); break;
    case Kind::key: schedule.key(static_cast<std::uint8_t>(c.a)); break;
    case Kind::extended: schedule.extended(static_cast<std::uint8_t>(c.a)); break;
    case Kind::move: schedule.move(static_cast<int>(c.a), static_cast<int>(c.b)); break;
    case Kind::buttons: schedule.press(static_cast<std::uint16_t>(c.a)); break;
    case Kind::click: schedule.click(static_cast<int>(c.a), static_cast<int>(c.b)); break;
    case Kind::shot:
        // The callback and path are copied into the action, because a streamed command is cleared
        // from the parser once its line is used up.
        if (outputs.shot) schedule.call([shot = outputs.shot, path = c.path] { shot(path); });
        break;
    case Kind::state:
        if (outputs.state) schedule.call([state = outputs.state, path = c.path] { state(path); });
        break;
    }
}

// Events a command puts on the timeline (a click is a move, a press and a release).
std::size_t events_of(const ScriptCommand& c) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
    case Kind::wait:
    case Kind::at: return 0;
    case Kind::click: return 3;
    default: return 1;
    }
}

}  // namespace

void schedule_script(const Script& script, InputSchedule& schedule, const ScriptOutputs& outputs) {
    for (const ScriptCommand& c : script.commands) schedule_command(c, schedule, outputs);
    schedule.close();
}

bool ScriptStream::check(const PathCheck& output_path) {
    ScriptLines lines(bytes_);
    ScriptParser parser;
    std::string line;
    while (lines.next(line)) {
        parser.line(lines.line_number(), line);
        if (output_path) {
            for (const ScriptCommand& c : parser.script().commands) {
                if (c.kind != ScriptCommand::Kind::shot && c.kind != ScriptCommand::Kind::state) continue;
                if (std::string problem = output_path(c.path); !problem.empty()) parser.error(c.line, problem);
            }
        }
        // Cleared after each line, so each path is judged once and the set-up taken below carries
        // no commands.
        parser.script().commands.clear();
    }
    // The reader's own error joins the parser's here, before the copy below decides the result.
    if (lines.error()) parser.error(lines.error()->line, lines.error()->message);
    errors_ = parser.errors();
    error_count_ = parser.error_count();
    setup_ = parser.take().script;
    recording_ = lines.is_recording();
    dropped_ = lines.dropped_unfinished();
    checked_bytes_ = lines.consumed();
    return errors_.empty();
}

std::vector<std::string> ScriptStream::problems(const std::string& name) const {
    std::vector<std::string> out;
    for (const ScriptError& e : errors_) out.push_back(script_error_text(name, e));
    // The count can run past the errors kept: with 20 kept and 23 counted, the last line tells of
    // 3 more.
    if (error_count_ > errors_.size())
        out.push_back(name + ": " + std::to_string(error_count_ - errors_.size()) + " more bad lines not shown");
    return out;
}

std::string ScriptStream::note(const std::string& name) const {
    if (dropped_ == 0) return {};
    return name + ":" + std::to_string(dropped_) +
           ": note: the recording's last line is unfinished (cut off as it was written) and is left out";
}

void ScriptStream::attach(InputTimeline& timeline, const ScriptOutputs& outputs) {
    outputs_ = outputs;
    read_from_start();
    timeline.set_feed([this](std::uint64_t now_us, InputTimeline& fed) { feed(now_us, fed); });
    // The commands not read yet come at the schedule's cursor or later.
    timeline.set_horizon([this]() -> std::optional<std::uint64_t> {
        if (closed_) return std::nullopt;
        return cursor_us_;
    });
}

void ScriptStream::read_from_start() {
    lines_ = std::make_unique<ScriptLines>(bytes_, checked_bytes_);
    parser_ = std::make_unique<ScriptParser>();
    cursor_us_ = 0;
    next_command_ = 0;
    closed_ = false;
}

std::uint64_t ScriptStream::length_us() {
    read_from_start();
    // A piece at a time, each dropped once read: memory stays flat however
    // much input a minute of it holds.
    while (!closed_) {
        InputTimeline piece;
        feed(UINT64_MAX, piece);
    }
    return cursor_us_;
}

// Makes the command at next_command_ available without consuming it; the caller advances the
// index. Lines that yield no command are passed over, and false means the lines have run out.
bool ScriptStream::read_command() {
    std::vector<ScriptCommand>& commands = parser_->script().commands;
    while (next_command_ >= commands.size()) {
        commands.clear();
        next_command_ = 0;
        std::string line;
        if (!lines_->next(line)) return false;
        parser_->line(lines_->line_number(), line);
    }
    return true;
}

void ScriptStream::feed(std::uint64_t until_us, InputTimeline& timeline) {
    // What is at or before the moment delivered goes on the timeline, a
    // piece at a time (the delivery asks again once it is delivered); the
    // first command past it waits there for its time.
    InputSchedule schedule(timeline, cursor_us_);
    const std::size_t full = timeline.held() + feed_piece_events;
    // With until_us 1000 and the cursor at 400, an `at 5000` is still taken and moves the cursor
    // to 5000. The loop then stops, and the key after it stays unread until a feed reaches 5000.
    while (!closed_ && schedule.cursor_us() <= until_us && timeline.held() < full) {
        if (!read_command()) {
            schedule.close();
            closed_ = true;
            break;
        }
        schedule_command(parser_->script().commands[next_command_++], schedule, outputs_);
    }
    // The next feed's schedule starts here; otherwise a relative wait would count from the wrong
    // moment.
    cursor_us_ = schedule.cursor_us();
}

std::size_t ScriptStream::events_left() {
    // Zero before any reading has begun or after the close. Counting uses up the reader, so a
    // second call gives 0.
    if (!lines_ || closed_) return 0;
    std::size_t n = 0;
    while (read_command()) n += events_of(parser_->script().commands[next_command_++]);
    closed_ = true;
    return n;
}
