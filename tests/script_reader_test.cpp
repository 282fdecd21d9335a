// The one reader of scripts and recordings: its limits and messages, a
// recording's cut-off last line, the header, streaming a script of a
// million events through the timeline in the same memory as one of a few.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/live/input_timeline.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/script/recording_header.h"
#include "platform/script/script.h"
#include "platform/script/script_reader.h"
#include "platform/script/script_schedule.h"
#include "tests/support/generated_recording.h"

namespace {

using namespace std::string_literals;

// --- limits and bad bytes ------------------------------------------------------

struct ReadCase {
    const char* what;
    std::string text;
    LineNumber line;      // of the one error; 0: none
    const char* message;  // part of it
};
std::ostream& operator<<(std::ostream& out, const ReadCase& c) { return out << c.what; }
class ScriptReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ScriptReading, StopsAtTheFirstBadByteWithItsLine) {
    const ReadCase& c = GetParam();
    const ParsedScript parsed = parse_script(c.text);
    if (c.line == 0) {
        EXPECT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
        return;
    }
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].line, c.line);
    EXPECT_NE(parsed.errors[0].message.find(c.message), std::string::npos) << parsed.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptReading,
    ::testing::Values(
        ReadCase{"a NUL byte inside a line", "wait 1\nkey a\0b\nkey c\n"s, 2, "a NUL byte"},
        ReadCase{"zeros only, as /dev/zero gives", std::string(200000, '\0'), 1, "a NUL byte"},
        ReadCase{"a line at the limit", "type " + std::string(script_line_limit - 5, 'x') + "\n", 0, ""},
        ReadCase{"a line one byte over", "type " + std::string(script_line_limit - 4, 'x') + "\n", 1,
                 "longer than 4096 bytes"},
        ReadCase{"a line at the limit ending in CRLF", "type " + std::string(script_line_limit - 5, 'x') + "\r\n", 0,
                 ""},
        ReadCase{"a line one byte over ending in CRLF", "type " + std::string(script_line_limit - 4, 'x') + "\r\n", 1,
                 "longer than 4096 bytes"},
        ReadCase{"a line at the limit ending in CR CR LF", "type " + std::string(script_line_limit - 5, 'x') + "\r\r\n",
                 1, "longer than 4096 bytes"},
        ReadCase{"a last line at the limit and a CR, no LF",
                 "wait 1\ntype " + std::string(script_line_limit - 5, 'x') + "\r", 2, "longer than 4096 bytes"},
        ReadCase{"an endless line", "wait 1\n" + std::string(300000, 'x'), 2, "longer than 4096 bytes"},
        ReadCase{"a wait past the longest run", "at 1000000000000000\nwait 1\n", 2, "passes 1000000000 seconds"},
        ReadCase{"an at past the longest run", "at 1000000000000001\n", 1, "passes 1000000000 seconds"},
        ReadCase{"an at at the longest run", "at 1000000000000000\n", 0, ""},
        ReadCase{"a byte-order mark before a script", "\xEF\xBB\xBFwait 1\nkey a\n", 1, "a byte-order mark"},
        ReadCase{"a byte-order mark before an unfinished line", "\xEF\xBB\xBFwait 1", 1, "a byte-order mark"},
        ReadCase{"a byte-order mark alone", "\xEF\xBB\xBF", 1, "a byte-order mark"}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// A recording saved as "UTF-8 with BOM" is refused at its first line, in
// the words every machine shows, and nothing of it is played.
TEST(ScriptReading, ARecordingWithAByteOrderMarkIsRefusedByName) {
    const std::string text = "\xEF\xBB\xBF" + recording_header() + "\ntime 1000.000000\nat 1000\nkey a\n";
    ScriptStream stream(bytes_of(text));
    EXPECT_FALSE(stream.check());
    EXPECT_EQ(stream.problems("game.txt"),
              std::vector<std::string>{"game.txt:1: a byte-order mark at its start: save it as UTF-8 without one"});
    // The same bytes without the mark are a good recording.
    const std::string without = text.substr(3);
    ScriptStream plain(bytes_of(without));
    EXPECT_TRUE(plain.check()) << plain.problems("game.txt")[0];
}

// Maximal waits, one after another, once wrapped the cursor's microseconds
// around to the start (9,749 of them); now the line that passes the limit
// is told and nothing runs.
TEST(ScriptTime, WaitsThatWouldPassTheLimitAreRefused) {
    std::string text;
    for (int i = 0; i < 9749; ++i) text += "wait 1892160000\n";
    const ParsedScript parsed = parse_script(text);
    ASSERT_FALSE(parsed.errors.empty());
    EXPECT_EQ(parsed.errors[0].line, 32) << "1e9 s is 31.7 years of one-year waits";
}

TEST(ScriptReading, TheSizeLimitIsToldAtItsLine) {
    // Endless blank lines: the reader stops at the limit (here 3 MiB, as
    // 1 GiB of lines is too long for a unit test), reading no further.
    constexpr std::uint64_t limit = 3u << 20;
    std::uint64_t asked = 0;
    auto endless = [&asked](std::uint64_t offset, char* into, std::size_t size) -> std::int64_t {
        asked = std::max<std::uint64_t>(asked, offset + size);
        std::fill(into, into + size, '\n');
        return static_cast<std::int64_t>(size);
    };
    ScriptLines lines(endless, script_size_limit + 1, limit);
    std::string line;
    LineNumber n = 0;
    while (lines.next(line)) ++n;
    ASSERT_TRUE(lines.error().has_value());
    EXPECT_EQ(lines.error()->line, static_cast<LineNumber>(limit) + 1);
    EXPECT_NE(lines.error()->message.find("longer than 3 MiB"), std::string::npos) << lines.error()->message;
    EXPECT_EQ(n, static_cast<LineNumber>(limit));
    EXPECT_LE(asked, limit + 1);
    // The same with a last line that never ends.
    auto endless_line = [](std::uint64_t, char* into, std::size_t size) -> std::int64_t {
        std::fill(into, into + size, 'x');
        return static_cast<std::int64_t>(size);
    };
    ScriptLines one(endless_line, script_size_limit + 1, 100);
    EXPECT_FALSE(one.next(line));
    ASSERT_TRUE(one.error().has_value());
    EXPECT_NE(one.error()->message.find("longer than 100 bytes"), std::string::npos) << one.error()->message;
}

// A CRLF split between two reads: the CR ends one, the LF begins the next.
TEST(ScriptReading, TheCrOfACrlfSplitBetweenReadsDoesNotCount) {
    for (const bool over : {false, true}) {
        const std::string text = "type " + std::string(script_line_limit - 5 + (over ? 1 : 0), 'x') + "\r\nkey a\n";
        const std::size_t cr_at = text.find('\r');
        ScriptLines lines([&](std::uint64_t offset, char* into, std::size_t size) -> std::int64_t {
            // Up to and including the CR first, then the rest.
            const std::size_t stop = offset <= cr_at ? cr_at + 1 : text.size();
            const std::size_t n = std::min<std::size_t>(size, stop - offset);
            std::copy_n(text.data() + offset, n, into);
            return static_cast<std::int64_t>(n);
        });
        std::string line;
        if (over) {
            EXPECT_FALSE(lines.next(line));
            ASSERT_TRUE(lines.error().has_value());
            EXPECT_NE(lines.error()->message.find("longer than 4096 bytes"), std::string::npos);
        } else {
            ASSERT_TRUE(lines.next(line)) << lines.error()->message;
            EXPECT_EQ(line.size(), script_line_limit + 1) << "the CR is kept, as a blank";
            ASSERT_TRUE(lines.next(line));
            EXPECT_EQ(line, "key a");
        }
    }
}

TEST(ScriptReading, AReadThatFailsIsToldWithTheSystemsWords) {
    ScriptLines lines([](std::uint64_t, char*, std::size_t) -> std::int64_t {
        errno = EISDIR;
        return -1;
    });
    std::string line;
    EXPECT_FALSE(lines.next(line));
    ASSERT_TRUE(lines.error().has_value());
    EXPECT_EQ(script_error_text("/tmp", *lines.error()), "cannot read /tmp: it is a folder");
}

// --- a recording cut while it was written ----------------------------------------

const std::string recording_start = recording_header() + "\ntime 1000.000000\nmouse 3\nadapter vga\nat 5000\n";

struct CutCase {
    const char* what;
    std::string text;
    std::size_t keys;    // key commands read
    std::size_t moves;   // move commands read
    LineNumber dropped;  // the line left out, 0: none
};
std::ostream& operator<<(std::ostream& out, const CutCase& c) { return out << c.what; }
class CutRecording : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutRecording, LosesOnlyItsUnfinishedLastLine) {
    const CutCase& c = GetParam();
    ScriptStream stream(bytes_of(c.text));
    ASSERT_TRUE(stream.check()) << stream.problems("rec")[0];
    EXPECT_EQ(stream.dropped_unfinished(), c.dropped);
    InputTimeline timeline;
    std::size_t keys = 0, moves = 0;
    stream.attach(timeline, {});
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    timeline.deliver(UINT64_MAX, sink, [&](const TimedInput& e, bool) {
        keys += e.kind == TimedInput::Kind::key;
        moves += e.kind == TimedInput::Kind::move;
    });
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(moves, c.moves);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutRecording,
    ::testing::Values(CutCase{"cut inside a move", recording_start + "move 1 2\nmove 33", 0, 1, 7},
                      CutCase{"cut inside a code", recording_start + "code 32\ncode 3", 1, 0, 7},
                      CutCase{"cut after a newline", recording_start + "code 32\n", 1, 0, 0},
                      CutCase{"cut inside the header", recording_header().substr(0, 12), 0, 0, 0},
                      CutCase{"a hand-written script without a last newline", "wait 1\ncode 32\ncode 3", 2, 0, 0},
                      CutCase{"a script that only looks like one", "# veklija wrote this\ncode 3", 1, 0, 0}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace_if(
            name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

TEST(RecordingHeader, NamesTheProgramAndItsVersion) {
    EXPECT_EQ(recording_header(), "# veklija "s + veklija_version + " recording");
    EXPECT_EQ(parse_recording_header(recording_header()), std::optional<std::string>(veklija_version));
    EXPECT_EQ(parse_recording_header("# veklija 2.3 recording\r"), std::optional<std::string>("2.3"));
    for (const char* not_one :
         {"", "# veklija recording", "# veklija 1 0 recording", "# a session recorded", "veklija 1.0 recording"})
        EXPECT_FALSE(parse_recording_header(not_one).has_value()) << not_one;
}

// --- streaming: the same memory for hours as for seconds -----------------------------

TEST(ScriptStreaming, MillionsOfEventsGoThroughInTheSameMemory) {
    constexpr std::uint64_t events = 1'000'000;
    ScriptStream stream(generated_moves(events));
    ASSERT_TRUE(stream.check()) << stream.problems("moves")[0];
    InputTimeline timeline;
    stream.attach(timeline, {});
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    std::uint64_t delivered = 0;
    std::size_t most_held = 0;
    bool closed = false;
    // A frame at a time, as the program's platform calls come.
    for (std::uint64_t now = 0; !closed; now += 16667) {
        closed = timeline.deliver(now, sink, [&delivered](const TimedInput&, bool) { ++delivered; });
        most_held = std::max(most_held, timeline.held());
    }
    EXPECT_EQ(delivered, events + 1) << "every move, then the close";
    EXPECT_LE(most_held, 2u) << "the timeline holds what is due next, not what was delivered";
}

// A flood of moves at each moment (a fast mouse's burst, a run unseen to
// a moment seconds on) is handed over a piece at a time, not a moment's
// worth at once, and the length is read through the same way.
TEST(ScriptStreaming, ABurstGoesThroughAPieceAtATime) {
    constexpr std::uint64_t events = 200'000, burst = 50'000, step_us = 1'000'000;
    ScriptStream stream(generated_moves(events, burst, step_us));
    ASSERT_TRUE(stream.check());
    EXPECT_EQ(stream.length_us(), generated_move_us(events - 1, burst, step_us));
    InputTimeline timeline;
    stream.attach(timeline, {});
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    std::uint64_t delivered = 0;
    std::size_t most_held = 0;
    // One platform call at each second, and one at the end: all four bursts.
    bool closed = false;
    for (std::uint64_t now = 1000; !closed && now < 10'000'000; now += step_us)
        closed = timeline.deliver(now, sink, [&](const TimedInput&, bool) {
            ++delivered;
            most_held = std::max(most_held, timeline.held());
        });
    EXPECT_TRUE(closed);
    EXPECT_EQ(delivered, events + 1) << "every move, then the close";
    EXPECT_LE(most_held, ScriptStream::feed_piece_events) << "a piece held, not a burst of " << burst;
}

// Lines of every length, so that many cross the reader's chunks: the
// second reading stops where the first did, and that is after the last line.
TEST(ScriptStreaming, TheSecondReadingHasEveryLineOfTheFirst) {
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "at " + std::to_string(1000 + i * 37) + "\nmove " + std::to_string(i % 641) + " 1\n";
    text += "at 5000000\ncode 65\n";
    ScriptStream stream(bytes_of(text));
    ASSERT_TRUE(stream.check());
    InputTimeline timeline;
    stream.attach(timeline, {});
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    std::size_t moves = 0, keys = 0;
    const bool closed = timeline.deliver(UINT64_MAX, sink, [&](const TimedInput& e, bool) {
        moves += e.kind == TimedInput::Kind::move;
        keys += e.kind == TimedInput::Kind::key;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(moves, 30000u);
    EXPECT_EQ(keys, 1u) << "the last line, past many chunks";
}

// The live session takes its replay's timeline by value: the feed goes with it.
TEST(ScriptStreaming, AFedTimelineMayBeMoved) {
    const std::string text = "wait 1\nkey a\nwait 1\nkey b\n";
    ScriptStream stream(bytes_of(text));
    ASSERT_TRUE(stream.check());
    InputTimeline first;
    stream.attach(first, {});
    std::optional<InputTimeline> moved;
    moved = std::move(first);
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    std::vector<int> keys;
    const bool closed = moved->deliver(UINT64_MAX, sink, [&keys](const TimedInput& e, bool) {
        if (e.kind == TimedInput::Kind::key) keys.push_back(e.a);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(keys, (std::vector<int>{'a', 'b'}));
}

TEST(InputTimeline, LiveInputAtFullRateIsLetGoOnceDelivered) {
    // Ten million host events, 100 a frame, as a flood of pointer moves
    // stamped on arrival: the timeline holds one frame's worth at most.
    InputTimeline timeline;
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    std::size_t most_held = 0;
    std::uint64_t delivered = 0;
    for (std::uint64_t frame = 0; frame < 100'000; ++frame) {
        for (int i = 0; i < 100; ++i) {
            TimedInput e;
            e.time_us = frame * 16667 + static_cast<std::uint64_t>(i) * 100;
            e.kind = TimedInput::Kind::move;
            e.a = i;
            timeline.add(std::move(e));
        }
        most_held = std::max(most_held, timeline.held());
        timeline.deliver(frame * 16667 + 16666, sink, [&delivered](const TimedInput&, bool) { ++delivered; });
    }
    EXPECT_EQ(delivered, 10'000'000u);
    EXPECT_EQ(most_held, 100u);
    EXPECT_EQ(timeline.held(), 0u);
}

TEST(ScriptStreaming, EventsLeftAreCountedWithoutHoldingThem) {
    const std::string text = "wait 1\nkey a\nwait 100\nclick 1 2\ntype abc\nshot x.png\n";
    ScriptStream stream(bytes_of(text));
    ASSERT_TRUE(stream.check());
    InputTimeline timeline;
    stream.attach(timeline, {});
    KeyboardBuffer buffer;
    MouseDriver mouse;
    InputSink sink{buffer, mouse};
    timeline.deliver(20000, sink);  // the key only
    EXPECT_EQ(timeline.undelivered() + stream.events_left(), 3u + 3u + 1u);
}

TEST(ScriptStreaming, ManyBadLinesAreToldUpToALimit) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "bogus\n";
    ScriptStream stream(bytes_of(text));
    EXPECT_FALSE(stream.check());
    const std::vector<std::string> told = stream.problems("s.txt");
    ASSERT_EQ(told.size(), script_errors_told + 1);
    EXPECT_EQ(told.front(), "s.txt:1: unknown command 'bogus'");
    EXPECT_EQ(told.back(), "s.txt: 900 more bad lines not shown");
}

}  // namespace
