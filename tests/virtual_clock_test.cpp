// The clock every machine shares: the frame rule, the virtual clock's waits
// and idle quanta, pacing against a wall clock (here a plain number, no real
// time), lag drop, freezing, and input stamped on arrival.
// Over 300 lines: one suite for the one clock, its cases side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/live/input_timeline.h"
#include "platform/live/output_failure.h"
#include "platform/live/pacing.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/virtual_clock.h"
#include "platform/script/script.h"
#include "platform/script/script_recorder.h"
#include "platform/script/script_schedule.h"

namespace {

// A frame is 1000000/60 µs, which is no whole number, so frame n starts at n * 1000000 / 60
// rounded up: frame 1 at 16666.67, hence 16667, frame 3 at exactly 50000.
TEST(FrameRule, FramesStartOnTheRoundedUpMicrosecondAndMapBack) {
    EXPECT_EQ(frame_offset_us(0), 0u);
    EXPECT_EQ(frame_offset_us(1), 16667u);
    EXPECT_EQ(frame_offset_us(2), 33334u);
    EXPECT_EQ(frame_offset_us(3), 50000u);
    EXPECT_EQ(frame_offset_us(1000), 16666667u);
    // Checks the first and the last microsecond of each frame. Rounding up is what makes the
    // mapping reversible: 16666 µs is still short of a sixtieth of a second, so it belongs to
    // frame 0.
    for (std::uint64_t n = 0; n < 5000; ++n) {
        ASSERT_EQ(frame_index(frame_offset_us(n)), n);
        ASSERT_EQ(frame_index(frame_offset_us(n + 1) - 1), n);
        ASSERT_EQ(next_frame_offset_us(frame_offset_us(n)), frame_offset_us(n + 1));
    }
}

TEST(VirtualClockModel, WaitsGoToTheDeadlineAndIdlesByTheQuantumNeverPastTheBoundary) {
    VirtualClock c;
    c.wait_until(5000);
    EXPECT_EQ(c.now_us(), 5000u);
    c.wait_until(100);  // never back
    EXPECT_EQ(c.now_us(), 5000u);
    // The argument is the absolute time of the next frame boundary, not a duration. The step is
    // the default quantum of 1000 µs.
    c.idle(16667);
    EXPECT_EQ(c.now_us(), 6000u);
    c.wait_until(16000);
    // A full quantum would land on 17000, so the step is cut to the 667 µs left before the
    // boundary.
    c.idle(16667);
    EXPECT_EQ(c.now_us(), 16667u) << "stops at the boundary";
    // The clock already stands on the boundary it is given, so the cut step would be zero. The one
    // microsecond minimum keeps a polling loop from standing still forever.
    c.idle(16667);
    EXPECT_EQ(c.now_us(), 16668u) << "a microsecond at least";
}

TEST(PacingRule, VirtualMomentsAreDueAtTheirWallTimeAfterTheStart) {
    Pacer p;
    // Ties wall time 1'000'000 to virtual time 0; the conversions below are offsets from this
    // pair.
    p.start(1'000'000, 0);
    EXPECT_EQ(p.wall_for(0), 1'000'000u);
    EXPECT_EQ(p.wall_for(16667), 1'016'667u);
    EXPECT_EQ(p.virtual_at(1'016'667), 16667u);
    // The result is held at 0, since an unsigned subtraction would wrap to a huge time here.
    EXPECT_EQ(p.virtual_at(10), 0u) << "before the start";
    EXPECT_EQ(p.lag_us(1'010'000, 16667), 0u) << "not due yet";
    // The moment was due at wall 1'016'667, so at 1'020'000 it is 3333 µs late.
    EXPECT_EQ(p.lag_us(1'020'000, 16667), 3333u);
}

TEST(PacingRule, ALagUpToAQuarterSecondIsCaughtUpALongerOneIsDropped) {
    struct Case {
        std::uint64_t wall_us;  // when virtual time wants to pass 100 ms
        std::uint64_t dropped_us;
        std::uint64_t due_after_us;  // wall_for(100 ms) afterwards
    };
    // The limit is on the lag, not on the wall time: with both clocks started at 0, virtual 100 ms
    // is due at wall 100 ms, so 350'000 means a lag of exactly 250'000. One microsecond more and
    // the whole lag of 250'001 is dropped, not just the part over the limit.
    const Case cases[] = {
        {50'000, 0, 100'000},               // early: wait until 100 ms
        {100'000, 0, 100'000},              // on time
        {300'000, 0, 100'000},              // 200 ms late: caught up by not waiting
        {350'000, 0, 100'000},              // exactly the limit: still caught up
        {350'001, 250'001, 350'001},        // beyond: resumes where it stood
        {5'100'000, 5'000'000, 5'100'000},  // a suspended laptop
    };
    for (const Case& c : cases) {
        Pacer p;
        p.start(0, 0);
        EXPECT_EQ(p.drop_long_lag(c.wall_us, 100'000), c.dropped_us) << c.wall_us;
        EXPECT_EQ(p.wall_for(100'000), c.due_after_us) << c.wall_us;
        // The pacer is new for each case, so its running total equals this one drop.
        EXPECT_EQ(p.dropped_us(), c.dropped_us);
        // The frames after a drop are paced from the new moment, one a frame.
        EXPECT_EQ(p.wall_for(100'000 + 16'667) - p.wall_for(100'000), 16'667u);
    }
}

TEST(PacingRule, ARecordingWatchedFasterOrSlowerPacesVirtualTimeByTheSpeed) {
    Pacer p;
    p.start(1'000'000, 0);
    // 2 s in, at 16x: 16 virtual seconds pass in one wall second.
    p.set_speed(3'000'000, 2'000'000, 16.0);
    EXPECT_EQ(p.speed(), 16.0);
    EXPECT_EQ(p.wall_for(2'000'000), 3'000'000u);
    // The 16'000'000 virtual µs since the change of speed take a sixteenth of that on the wall,
    // 1'000'000 µs, counted from the wall time of the change.
    EXPECT_EQ(p.wall_for(18'000'000), 4'000'000u);
    EXPECT_EQ(p.virtual_at(4'000'000), 18'000'000u);
    EXPECT_EQ(p.wall_for(2'000'000 + 16'667 * 16) - p.wall_for(2'000'000), 16'667u) << "16 frames a tick";
    // A quarter of the speed: a frame takes four.
    p.set_speed(4'000'000, 18'000'000, 0.25);
    // At a quarter of the speed the 16'667 µs frame takes 4 * 16'667 = 66'668 wall µs. Each change
    // of speed starts from the pair of times it is given, so what was paced at 16x before is not
    // rescaled.
    EXPECT_EQ(p.wall_for(18'000'000 + 16'667), 4'000'000u + 66'668u);
    EXPECT_EQ(p.virtual_at(4'066'668), 18'016'667u);
    // A freeze (the pause) still counts no wall time, whatever the speed.
    p.freeze(4'000'000);
    // The five wall seconds between freeze and thaw are added to the due times: virtual 18 s moves
    // from wall 4 s to wall 9 s.
    p.thaw(9'000'000);
    EXPECT_EQ(p.wall_for(18'000'000), 9'000'000u);
    // Back at 1x: one to one again, from where it stands.
    p.set_speed(9'000'000, 18'000'000, 1.0);
    EXPECT_EQ(p.wall_for(18'016'667), 9'016'667u);
}

TEST(PacingRule, FrozenWallTimeIsNotCounted) {
    Pacer p;
    p.start(0, 0);
    p.freeze(40'000);
    EXPECT_TRUE(p.frozen());
    p.freeze(60'000);  // already frozen: the first moment counts
    // 1'040'000 - 40'000 gives the full second expected below. Had the second freeze moved the
    // start, only 980'000 µs would be counted.
    p.thaw(1'040'000);
    EXPECT_FALSE(p.frozen());
    EXPECT_EQ(p.frozen_total_us(), 1'000'000u);
    // Virtual 50 ms was due at wall 50 ms; after a second frozen, at 1.05 s.
    EXPECT_EQ(p.wall_for(50'000), 1'050'000u);
    // The thaw has already moved the due time to 1'050'000, so the lag is zero. Without that shift
    // the second would exceed the limit and be dropped as well.
    EXPECT_EQ(p.drop_long_lag(1'050'000, 50'000), 0u) << "the freeze is no lag";
    p.thaw(2'000'000);  // not frozen: nothing moves
    EXPECT_EQ(p.wall_for(50'000), 1'050'000u);
}

TEST(PacingRule, TheWindowFreezesTheGameWhenHiddenOrAfterLosingTheFocusItHadUnlessKeptRunning) {
    struct Case {
        const char* what;
        WindowPresence w;
        bool frozen;
    };
    // The flags stand for, in order: minimised, hidden, has had the focus, has it now, closing,
    // keep running. Keep running lifts only the rule about lost focus, so a minimised or hidden
    // window still freezes, while closing overrides being minimised so that the game can run to
    // its end.
    const Case cases[] = {
        {"shown, focused", {false, false, true, true, false, false}, false},
        {"never had focus", {false, false, false, false, false, false}, false},
        {"lost the focus it had", {false, false, true, false, false, false}, true},
        {"minimised", {true, false, false, false, false, false}, true},
        {"hidden", {false, true, true, true, false, false}, true},
        {"lost focus, --keep-running", {false, false, true, false, false, true}, false},
        {"minimised, --keep-running", {true, false, true, false, false, true}, true},
        {"hidden, --keep-running", {false, true, true, true, false, true}, true},
        {"minimised while closing", {true, false, true, false, true, false}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.w.freezes(), c.frozen) << c.what;
}

TEST(InputStamping, InputLandsOnTheVirtualTimelineNeverInThePastOfTheGame) {
    Pacer p;
    p.start(1000, 0);
    InputStamper s;
    s.platform_call_at(0);
    EXPECT_EQ(s.stamp(p, 6000), 5000u) << "arrival mapped onto the virtual timeline";
    // The game's last platform call was at virtual 20 ms (it was late): input
    // arriving at wall 15 ms would be in its past; it goes just after.
    s.platform_call_at(20'000);
    // Wall 16'000 maps to virtual 15'000, which is before the last platform call at 20'000, so the
    // stamp becomes that call's time plus one.
    EXPECT_EQ(s.stamp(p, 16'000), 20'001u);
    // Stamps never go back, even if the wall's mapping does (a thaw).
    EXPECT_EQ(s.stamp(p, 10'000), 20'001u);
    // Once the mapped time, 40'000 - 1000, is past both the last call and the last stamp, it is
    // used unchanged.
    EXPECT_EQ(s.stamp(p, 40'000), 39'000u);
}

TEST(InputTimelineDelivery, EachEventAtTheFirstCallAtOrAfterItsTimeInOrder) {
    InputTimeline t;
    InputSchedule s(t);
    s.at_us(1000);
    s.key('a');
    // The schedule's cursor stays at 1000, so both keys get that time and must come out in the
    // order they were added.
    s.at_us(500);  // never back
    s.key('b');
    s.at_us(3000);
    // Lies outside the screen on purpose: the driver is expected to hold the pointer at 639, 0.
    s.move(700, -5);
    s.press(3);
    s.close();
    KeyboardBuffer keys;
    MouseDriver mouse;
    mouse.install(2);
    InputSink sink{keys, mouse};
    std::vector<std::uint64_t> seen;
    auto note = [&seen](const TimedInput& e, bool) { seen.push_back(e.time_us); };
    EXPECT_FALSE(t.deliver(999, sink, note));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(t.deliver(2999, sink, note));
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1000, 1000}));
    EXPECT_EQ(keys.take(), 'a');
    EXPECT_EQ(keys.take(), 'b');
    // The move and the press are left; the close is queued too but is not counted as undelivered
    // input.
    EXPECT_EQ(t.undelivered(), 2u);
    EXPECT_TRUE(t.deliver(3000, sink, note)) << "the close is reached";
    EXPECT_EQ(mouse.x(), 639);
    EXPECT_EQ(mouse.y(), 0);
    EXPECT_EQ(mouse.buttons(), 3);
    EXPECT_EQ(t.undelivered(), 0u);
}

TEST(InputTimelineDelivery, AFullBufferDropsAKeyAndSaysSo) {
    InputTimeline t;
    InputSchedule s(t);
    // No time is set, so all sixteen keys are due at 0 and one delivery hands them over with
    // nobody reading in between.
    for (int i = 0; i < 16; ++i) s.key(static_cast<std::uint8_t>('a' + i));
    KeyboardBuffer keys;
    MouseDriver mouse;
    InputSink sink{keys, mouse};
    std::vector<bool> kept;
    t.deliver(0, sink, [&kept](const TimedInput&, bool k) { kept.push_back(k); });
    ASSERT_EQ(kept.size(), 16u);
    // Fifteen keys fit, as in the PC BIOS buffer, whose sixteenth slot stays empty to tell full
    // from empty. The sixteenth key is still reported to the callback, with false.
    EXPECT_TRUE(kept[14]);
    EXPECT_FALSE(kept[15]);
}

std::string recorded(const std::vector<TimedInput>& inputs, std::uint64_t end_us) {
    const std::string path = testing::TempDir() + "recording.txt";
    {
        // The inner scope ends the recorder's life before the file is read back below.
        ScriptRecorder r;
        std::string problem;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(r.prepare(path, problem)) << problem;
        // The digit separator splits the time into 1234567 seconds and 250000 µs, which the
        // recording writes as 1234567.250000.
        r.start(1234567'250000, 3, Adapter::vga);
        for (const TimedInput& e : inputs) r.input(e);
        r.finish(end_us);
    }
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// What a and b hold depends on the kind: x and y for a move, the code for a key, the mask of held
// buttons for buttons.
TimedInput input(std::uint64_t t, TimedInput::Kind kind, int a = 0, int b = 0) {
    TimedInput e;
    e.time_us = t;
    e.kind = kind;
    e.a = a;
    e.b = b;
    return e;
}

TEST(Recording, ARecordingParsesBackIntoTheSameTimeline) {
    using K = TimedInput::Kind;
    // Covers the awkward cases: a plain and an extended key at the same microsecond, whose order
    // must survive, and a mask going from 5 (bits 0 and 2) to 0, two releases in one event.
    const std::vector<TimedInput> inputs = {
        input(1250, K::move, 320, 240),    input(887277, K::key, 111),   input(887277, K::extended, 72),
        input(900001, K::buttons, 1),      input(950000, K::buttons, 5), input(960000, K::buttons, 0),
        input(2'500'000, K::move, 10, 20),
    };
    const std::string text = recorded(inputs, 3'000'123);
    EXPECT_NE(text.find("time 1234567.250000\nmouse 3\nadapter vga\n"), std::string::npos) << text;
    const ParsedScript parsed = parse_script(text);
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    EXPECT_EQ(parsed.script.config.wall_start_us, 1234567'250000u);
    EXPECT_TRUE(parsed.script.config.wall_clock_runs);
    EXPECT_EQ(parsed.script.config.mouse_buttons, 3);

    InputTimeline t;
    InputSchedule s(t);
    schedule_script(parsed.script, s, {});
    KeyboardBuffer keys;
    MouseDriver mouse;
    // Three buttons, as in the recording, since mask 5 uses the third button's bit.
    mouse.install(3);
    InputSink sink{keys, mouse};
    std::vector<std::pair<std::uint64_t, int>> seen;
    std::uint64_t close_at = 0;
    // Steps one microsecond at a time, as a game calling constantly would. The bound lies past the
    // recording's end, so a lost close ends the loop with close_at still 0 and fails the check
    // below.
    for (std::uint64_t now = 0; now <= 3'100'000 && close_at == 0; now += 1) {
        if (t.deliver(now, sink, [&](const TimedInput& e, bool) {
                if (e.kind == K::close) close_at = e.time_us;
                else seen.emplace_back(e.time_us, e.kind == K::buttons ? e.a : -1);
            })) {
            break;
        }
    }
    EXPECT_EQ(close_at, 3'000'123u) << "the run closes at the recording's end";
    // The second number is the button mask, or -1 for other input. The fall from 5 to 0 comes back
    // as 4 and then 0, both at 960000.
    const std::vector<std::pair<std::uint64_t, int>> want = {{1250, -1},  {887277, -1}, {887277, -1}, {900001, 1},
                                                             {950000, 5}, {960000, 4},  {960000, 0},  {2'500'000, -1}};
    EXPECT_EQ(seen, want) << "two buttons let go at once are two releases at one moment";
    EXPECT_EQ(keys.take(), 111);
    // An extended key is read as two bytes, a zero and then its scan code.
    EXPECT_EQ(keys.take(), 0);
    EXPECT_EQ(keys.take(), 72);
}

TEST(Recording, AFileThatCannotBeCreatedIsRefusedBeforeTheSession) {
    ScriptRecorder r;
    std::string problem;
    EXPECT_FALSE(r.prepare(testing::TempDir() + "no-such-folder/recording.txt", problem));
    EXPECT_FALSE(r.is_started());
    EXPECT_NE(problem.find("no-such-folder/recording.txt: there is no folder"), std::string::npos) << problem;
}

TEST(ScriptAt, MovesTheCursorToAnAbsoluteMicrosecondNeverBack) {
    struct Case {
        const char* script;
        const char* error;  // nullptr: good
    };
    // One wait puts the cursor at 16667, and an equal time is accepted while 16666 is not. A click
    // takes two frames, hence 33334. The longest wait is 365 * 86400 * 60 = 1892160000 frames. An
    // "at" also ends the set-up part, so a seed after it is refused.
    const Case cases[] = {
        {"at 0\nat 16667\nkey a\n", nullptr},
        {"wait 1\nat 16667\n", nullptr},
        {"wait 1\nat 16666\n", "at 16666 goes back in time (the cursor is at 16667)"},
        {"click 1 1\nat 33333\n", "at 33333 goes back in time (the cursor is at 33334)"},
        {"at 5000\nat 4999\n", "at 4999 goes back in time (the cursor is at 5000)"},
        {"at -1\n", "at takes a time in microseconds, 0 or more"},
        // A wait is a year of frames at the most (60 a second), and says so.
        {"wait 1892160000\n", nullptr},
        {"wait 1892160001\n", "wait takes a number of frames 0..1892160000 (a year)"},
        {"wait 2147483647\n", "wait takes a number of frames 0..1892160000 (a year)"},
        {"wait -1\n", "wait takes a number of frames 0..1892160000 (a year)"},
        {"at\n", "usage: at MICROSECONDS"},
        {"at 1\nseed 4\n", "seed is a set-up command and must come before the first wait"},
        {"time 99\nat 1\n", nullptr},
        {"time x\n", "time takes seconds 0..4294967295, with up to six decimals"},
        {"time 12.5\n", nullptr},
        {"time 12.\n", "time takes seconds 0..4294967295, with up to six decimals"},
        {"time 12.1234567\n", "time takes seconds 0..4294967295, with up to six decimals"},
    };
    for (const Case& c : cases) {
        const ParsedScript parsed = parse_script(c.script);
        if (c.error == nullptr) {
            EXPECT_TRUE(parsed.errors.empty()) << c.script << parsed.errors[0].message;
        } else {
            // One bad line must give just one error. The assert also guards the access to the
            // first error below.
            ASSERT_EQ(parsed.errors.size(), 1u) << c.script;
            EXPECT_EQ(parsed.errors[0].message, c.error) << c.script;
        }
    }
}

}  // namespace

// The polls a pure polling loop would make, walked one by one.
std::vector<std::uint64_t> walked_idle_polls(std::uint64_t from_us, std::uint64_t count, std::uint64_t quantum_us) {
    VirtualClock clock;
    clock.wait_until(from_us);
    std::vector<std::uint64_t> at;
    for (std::uint64_t i = 0; i < count; ++i) {
        // The boundary is worked out anew for each poll. On a boundary it is the following one, so
        // polls from 0 by 1000 go 16000, 16667, 17667.
        clock.idle(next_frame_offset_us(clock.now_us()), quantum_us);
        at.push_back(clock.now_us());
    }
    return at;
}

TEST(VirtualClock, IdlePollsCountedMatchThePollsWalked) {
    // Includes a quantum longer than a frame: with 40000 each poll goes straight to the next
    // boundary.
    for (std::uint64_t quantum : {1000u, 300u, 16667u, 40000u}) {
        // The starts lie on, just before and just after frame boundaries; 1016000 is 667 µs short
        // of frame 61.
        for (std::uint64_t from : {0u, 1u, 999u, 16666u, 16667u, 500000u, 1016000u}) {
            const std::vector<std::uint64_t> walked = walked_idle_polls(from, 400, quantum);
            // walked[n] is the time after n + 1 polls, as the walk does not store its starting
            // point.
            for (std::uint64_t n = 0; n < walked.size(); n += 7)
                EXPECT_EQ(after_idle_polls(from, n + 1, quantum), walked[n]) << quantum << " " << from << " " << n;
            // Stops short of the last walked poll, so that the walk holds every poll the count
            // could include.
            for (std::uint64_t until = from; until < walked.back(); until += 611) {
                const auto before = static_cast<std::uint64_t>(
                    std::count_if(walked.begin(), walked.end(), [until](std::uint64_t t) { return t < until; }));
                // A poll landing exactly on the given time does not count as before it.
                EXPECT_EQ(idle_polls_before(from, until, quantum), before) << quantum << " " << from << " " << until;
            }
        }
    }
}

TEST(VirtualClock, AnIdleSkipsWholeMultiplesOfPollsAndNeverPastTheInput) {
    for (std::uint64_t from : {0u, 16000u, 33334u}) {
        const std::vector<std::uint64_t> walked = walked_idle_polls(from, 5000, idle_quantum_us);
        for (std::uint64_t input : {from + 1, from + 11500, from + 12500, from + 250000, from + 3000001}) {
            const std::uint64_t target = idle_skip_target(from, input);
            // If the target is not among the polls, the index equals the size and the assert below
            // catches it.
            const auto index =
                static_cast<std::size_t>(std::find(walked.begin(), walked.end(), target) - walked.begin());
            ASSERT_LT(index, walked.size()) << "not a point the walk reaches";
            // Index 0 is the first poll, so a target is that poll plus whole multiples. With input
            // at from + 1 no poll can be skipped and the target is the first poll itself.
            EXPECT_EQ(index % idle_skip_multiple, 0u) << from << " " << input;
            // Every poll skipped came before the input; the next multiple would not have.
            if (index > 0) {
                // Only the skipped polls must precede the input; the poll landed on may be at or
                // after it, as it is the one that gets to see the input.
                EXPECT_LT(walked[index - 1], input);
            }
            const std::size_t next = index + idle_skip_multiple;
            if (next < walked.size()) {
                // Going one multiple further would have skipped a poll at or after the input, so
                // the skip is also as long as it can be.
                EXPECT_GE(walked[next - 1], input) << from << " " << input;
            }
        }
    }
}
