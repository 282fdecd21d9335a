// The live session every live machine runs, on a fake host with a scripted
// wall clock: host input is stamped on arrival and reaches the PC at the
// first platform call at or after its stamp, never in the past of a call
// already made; a hidden window freezes the game and a thaw goes on where
// it stood; a replay delivers its recording's input in place of the
// player's; what was delivered is recorded, and the recording replays the
// same; a tap pressed and released within one call is still read once as
// a press (the mouse driver's rule); a recording watched with its
// controls (unseen jumps, speed, pause, back from the start). Over 300 lines: one fake host shared
// by the tests of one class, each a few lines of set-up and its checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/live/live_session.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/script/replay_file.h"
#include "platform/script/script_recorder.h"
#include "platform/script/script_schedule.h"
#include "tests/support/generated_recording.h"

namespace {

constexpr std::uint64_t start_wall = 1000000;  // the host's clock when the session begins

TimedInput key(int code) {
    TimedInput e;
    e.kind = TimedInput::Kind::key;
    e.a = code;
    return e;
}
TimedInput buttons(int mask) {
    TimedInput e;
    e.kind = TimedInput::Kind::buttons;
    e.a = mask;
    return e;
}
TimedInput move(int x, int y) {
    TimedInput e;
    e.kind = TimedInput::Kind::move;
    e.a = x;
    e.b = y;
    return e;
}

// A host whose wall moves only when the session sleeps. Input arrives at
// scripted wall moments: a sleep ends early for it, and it is handed to the
// session (with its arrival time) as the host reads its events.
class FakeHost : public LiveHost {
public:
    struct Arrival {
        std::uint64_t wall_us;
        TimedInput input;
    };
    std::uint64_t wall = start_wall;
    std::vector<Arrival> arrivals;  // in wall order
    LiveSession* session = nullptr;
    std::vector<std::pair<bool, std::uint64_t>> freezes;  // frozen?, at wall
    // Called at each sleep that would reach its wall moment (a window shown
    // again, say): answers true when it changed something, ending the sleep.
    std::function<bool(std::uint64_t until)> during_sleep;
    int sleeps = 0;

    std::uint64_t wall_us() override { return wall; }
    bool sleep_until(std::uint64_t until) override {
        ++sleeps;
        if (next_ < arrivals.size() && arrivals[next_].wall_us < until) {
            wall = std::max(wall, arrivals[next_].wall_us);
            take_events();
            return true;
        }
        if (during_sleep && during_sleep(until)) return false;
        wall = std::max(wall, until);
        return false;
    }
    void take_events() override {
        while (next_ < arrivals.size() && arrivals[next_].wall_us <= wall) {
            session->host_input(arrivals[next_].input, arrivals[next_].wall_us);
            ++next_;
        }
    }
    void frozen_changed(bool frozen, std::uint64_t wall_us) override { freezes.emplace_back(frozen, wall_us); }
    // A replay read again from its start (a stream attached again).
    std::function<void(InputTimeline&)> from_start;
    bool replay_from_start(InputTimeline& input) override {
        if (!from_start) return false;
        from_start(input);
        return true;
    }

private:
    std::size_t next_ = 0;
};

// What the PC received, and when.
struct Pc {
    KeyboardBuffer keys;
    MouseDriver mouse;
    InputSink sink{keys, mouse};
    Pc() { mouse.install(3); }
};

struct Delivery {
    std::uint64_t stamp_us;
    std::uint64_t call_us;  // the platform call that delivered it
    TimedInput::Kind kind;
    int a;
    bool operator==(const Delivery&) const = default;
};

class Watch : public LiveObserver {
public:
    explicit Watch(LiveSession& s) : session_(s) {}
    std::vector<Delivery> seen;
    void delivered(const TimedInput& e, bool, const InputSink&, std::uint64_t) override {
        seen.push_back({e.time_us, session_.now_us(), e.kind, e.a});
    }

private:
    LiveSession& session_;
};

struct Live {
    FakeHost host;
    LiveSession session{host};
    Pc pc;
    Watch watch{session};
    Live() {
        host.session = &session;
        session.set_observer(&watch);
    }
    // The game's busy loop: a platform call, then an empty poll, until virtual time reaches `until`.
    void poll_until(std::uint64_t until) {
        while (session.now_us() < until) {
            if (session.pump(pc.sink)) return;
            session.idle(next_frame_offset_us(session.now_us()));
        }
        session.pump(pc.sink);
    }
};

TEST(LiveSession, HostInputIsStampedOnArrivalAndDeliveredAtTheFirstCallAtOrAfterIt) {
    Live live;
    live.host.arrivals.push_back({start_wall + 5500, key('a')});
    live.poll_until(10000);
    // Stamped with the moment it arrived; the polls step 1 ms, so the first
    // call at or after 5.5 ms is the one at 6 ms, not the one at 5 ms.
    ASSERT_EQ(live.watch.seen.size(), 1u);
    EXPECT_EQ(live.watch.seen[0], (Delivery{5500, 6000, TimedInput::Kind::key, 'a'}));
    ASSERT_TRUE(live.pc.keys.waiting());
    EXPECT_EQ(live.pc.keys.take(), 'a');
}

TEST(LiveSession, InputThatComesAsTheHostWakesLateFromAWaitIsSeenAtTheWaitsMoment) {
    // The host's sleep for a tick ends 300 us past its deadline (a busy or
    // virtual machine's timer); a key comes 200 us past it. Still asleep,
    // the game has not gone on: the key is the tick's. Once the wait is
    // over, a key at the same wall moment is the next call's.
    for (const bool asleep : {true, false}) {
        SCOPED_TRACE(asleep ? "while still asleep" : "after the wait");
        Live live;
        const std::uint64_t tick = frame_offset_us(2);
        live.session.wait_until(frame_offset_us(1));
        live.session.pump(live.pc.sink);
        const std::uint64_t due = live.session.pacer().wall_for(tick);
        live.host.during_sleep = [&](std::uint64_t until) {
            if (until != due) return false;
            live.host.wall = due + 300;
            if (asleep) live.session.host_input(key('k'), due + 200);
            return true;
        };
        live.session.wait_until(tick);
        if (!asleep) live.session.host_input(key('k'), due + 200);
        live.session.pump(live.pc.sink);
        if (asleep) {
            ASSERT_EQ(live.watch.seen.size(), 1u);
            EXPECT_EQ(live.watch.seen[0], (Delivery{tick, tick, TimedInput::Kind::key, 'k'}));
        } else {
            EXPECT_TRUE(live.watch.seen.empty()) << "stamped where it came, after the tick";
            live.poll_until(tick + 1000);
            ASSERT_EQ(live.watch.seen.size(), 1u);
            EXPECT_EQ(live.watch.seen[0].stamp_us, tick + 200);
        }
    }
}

TEST(LiveSession, AfterAKeyTheNextPollsSleepOnlyToTheirMomentSoTheAnswerWaitsNoFrame) {
    // A loop that polls and reads the clock: its empty polls sleep on to
    // the frame boundary, unless a key or a button has just come.
    for (const bool press : {true, false}) {
        SCOPED_TRACE(press ? "a key" : "a pointer move");
        Live live;
        live.host.arrivals.push_back({start_wall + 5500, press ? key('a') : move(5, 5)});
        live.poll_until(6000);
        ASSERT_EQ(live.watch.seen.size(), 1u);
        const std::uint64_t boundary = next_frame_offset_us(live.session.now_us());
        const std::uint64_t boundary_wall = live.session.pacer().wall_for(boundary);
        std::vector<std::uint64_t> walls;
        for (int i = 0; i < 4; ++i) {
            live.session.idle(boundary);
            walls.push_back(live.host.wall);
        }
        if (press) {
            // The game answers within a poll or two; later polls sleep on again.
            EXPECT_EQ(walls[0], live.session.pacer().wall_for(7000));
            EXPECT_EQ(walls[2], live.session.pacer().wall_for(9000));
            EXPECT_EQ(walls[3], boundary_wall);
        } else {
            EXPECT_EQ(walls[0], boundary_wall) << "a move asks for no answer";
        }
    }
}

TEST(LiveSession, InputNeverLandsInThePastOfACallAlreadyMade) {
    Live live;
    live.session.wait_until(20000);
    live.session.pump(live.pc.sink);  // a platform call at 20 ms
    // A page's event that says it arrived at 2 ms, read only now.
    live.session.host_input(key('b'), start_wall + 2000);
    live.session.pump(live.pc.sink);
    EXPECT_TRUE(live.watch.seen.empty()) << "not delivered into a call at a moment already passed";
    live.session.idle(next_frame_offset_us(live.session.now_us()));
    live.session.pump(live.pc.sink);
    ASSERT_EQ(live.watch.seen.size(), 1u);
    EXPECT_EQ(live.watch.seen[0].stamp_us, 20001u);
}

TEST(LiveSession, AHiddenWindowFreezesTheGameAndItThawsWhereItStood) {
    Live live;
    live.session.wait_until(frame_offset_us(1));
    const std::uint64_t hidden_at = live.host.wall;
    live.session.presence().minimized = true;
    live.session.presence_changed();
    EXPECT_TRUE(live.session.frozen());
    // Input while frozen waits for the thaw: stamped at the frozen moment,
    // not half a minute on.
    live.session.host_input(key('c'), hidden_at + 30000000);
    const std::uint64_t shown_at = hidden_at + 60000000;  // a minute away
    live.host.during_sleep = [&](std::uint64_t until) {
        if (!live.session.frozen() || until < shown_at) return false;
        live.host.wall = shown_at;
        live.session.presence().minimized = false;
        live.session.presence_changed();
        return true;
    };
    live.session.wait_until(frame_offset_us(2));
    EXPECT_FALSE(live.session.frozen());
    EXPECT_EQ(live.host.freezes, (std::vector<std::pair<bool, std::uint64_t>>{{true, hidden_at}, {false, shown_at}}));
    // A frame later in virtual time is a frame later on the wall after the thaw.
    EXPECT_EQ(live.host.wall - shown_at, frame_offset_us(2) - frame_offset_us(1));
    EXPECT_EQ(live.session.pacer().frozen_total_us(), 60000000u);
    EXPECT_EQ(live.session.pacer().dropped_us(), 0u) << "the minute away is no lag";
    live.session.pump(live.pc.sink);
    ASSERT_EQ(live.watch.seen.size(), 1u);
    EXPECT_EQ(live.watch.seen[0].stamp_us, frame_offset_us(1)) << "stamped at the moment the game froze";
}

TEST(LiveSession, AFrozenGameThawsToBeClosedAndTheCloseEndsIt) {
    Live live;
    live.session.wait_until(frame_offset_us(1));
    live.session.presence().hidden = true;
    live.session.presence_changed();
    ASSERT_TRUE(live.session.frozen());
    live.session.close();
    EXPECT_FALSE(live.session.frozen());
    EXPECT_TRUE(live.session.pump(live.pc.sink)) << "the close is due at once";
    EXPECT_TRUE(live.session.ended());
    EXPECT_TRUE(live.session.pump(live.pc.sink)) << "ended stays ended";
}

TEST(LiveSession, AReplayDeliversItsRecordingInPlaceOfThePlayersInput) {
    for (const bool ends_session : {true, false}) {
        SCOPED_TRACE(ends_session ? "the recording's close ends the session" : "the close is passed by");
        Live live;
        InputTimeline recording;
        InputSchedule at(recording);
        at.at_us(20000);
        at.key('r');
        at.at_us(30000);
        at.move(100, 200);
        at.at_us(50000);
        at.close();
        live.session.replay(std::move(recording), ends_session);
        live.host.arrivals.push_back({start_wall + 10000, key('p')});  // the player's: ignored
        live.poll_until(100000);
        // Each at the first call at or after its moment: the 1 ms polls run
        // from the frame starts (16667, 33334, 50000).
        std::vector<Delivery> expected{{20000, 20667, TimedInput::Kind::key, 'r'},
                                       {30000, 30667, TimedInput::Kind::move, 100}};
        if (ends_session) expected.push_back({50000, 50000, TimedInput::Kind::close, 0});
        EXPECT_EQ(live.watch.seen, expected);
        EXPECT_EQ(live.pc.mouse.x(), 100);
        EXPECT_EQ(live.pc.mouse.y(), 200);
        ASSERT_TRUE(live.pc.keys.waiting());
        EXPECT_EQ(live.pc.keys.take(), 'r');
        EXPECT_FALSE(live.pc.keys.waiting());
        EXPECT_EQ(live.session.ended(), ends_session);
        // The session ends at the first call at or after the close's moment.
        if (ends_session) EXPECT_EQ(live.session.now_us(), 50000u);
        else EXPECT_EQ(live.session.now_us(), 100000u);
    }
}

TEST(LiveSession, ARecordingHoldsWhatWasDeliveredAndReplaysTheSame) {
    // Its own file: other builds may run this test at the same time.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("veklija_live_session_" + std::to_string(::getpid()) + ".txt"))
            .string();
    std::vector<Delivery> played;
    {
        Live live;
        ScriptRecorder recorder;
        std::string problem;
        ASSERT_TRUE(recorder.prepare(path, problem)) << problem;
        recorder.start(1700000000000000u, 3, Adapter::vga);
        live.session.record_to(&recorder);
        live.host.arrivals = {{start_wall + 4200, key('x')},
                              {start_wall + 9000, move(10, 20)},
                              {start_wall + 9000, buttons(1)},
                              {start_wall + 40000, buttons(0)},
                              {start_wall + 61000, key('y')}};
        live.poll_until(70000);
        live.session.close();
        live.poll_until(200000);
        ASSERT_TRUE(live.session.ended());
        played = live.watch.seen;
    }
    ASSERT_EQ(played.size(), 6u);
    EXPECT_EQ(played.back().kind, TimedInput::Kind::close);

    Live again;
    SessionConfig config;
    InputTimeline recording;
    std::string error;
    ASSERT_TRUE(load_replay(path, config, recording, error)) << error;
    EXPECT_EQ(config.mouse_buttons, 3);
    again.session.replay(std::move(recording), true);
    again.poll_until(200000);
    EXPECT_TRUE(again.session.ended());
    // Every input at its stamp, delivered by the same call, and the close
    // at the moment the window closed.
    EXPECT_EQ(again.watch.seen, played);
    std::remove(path.c_str());
}

TEST(LiveSession, ATapWithinOneCallIsReadOnceAsAPress) {
    Live live;
    live.host.arrivals = {{start_wall + 3000, buttons(1)}, {start_wall + 3000, buttons(0)}};
    live.poll_until(5000);
    ASSERT_EQ(live.watch.seen.size(), 2u);
    EXPECT_EQ(live.watch.seen[0].call_us, live.watch.seen[1].call_us) << "down and up in the same call";
    EXPECT_EQ(live.pc.mouse.read_buttons(), 1) << "the driver keeps the press until it is read";
    EXPECT_EQ(live.pc.mouse.read_buttons(), 0);
}

TEST(LiveSession, TheObserverSeesLagDropsTicksAtFrameStartsAndPresents) {
    struct Stats : LiveObserver {
        std::vector<std::int64_t> ticks;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> presents;
        std::vector<std::uint64_t> lags;
        std::vector<std::uint64_t> drops;
        void lag_dropped(std::uint64_t us) override { drops.push_back(us); }
        void tick(std::int64_t frame, std::uint64_t) override { ticks.push_back(frame); }
        void presented(std::uint64_t frame_wall, std::uint64_t wall) override {
            presents.emplace_back(frame_wall, wall);
        }
        void lag(std::uint64_t us) override { lags.push_back(us); }
    } stats;
    FakeHost host;
    LiveSession session(host);
    host.session = &session;
    session.set_observer(&stats);
    const std::int64_t first = frame_at(session.now_us()) + 1;
    session.wait_until(frame_start_us(first));
    session.wait_until(frame_start_us(first) + 5000);  // no frame start: no tick
    EXPECT_EQ(stats.lags, (std::vector<std::uint64_t>{0, 0})) << "a sleep to the deadline is on time";
    host.wall += 20000;  // the host was busy past the next deadline
    const std::uint64_t late = host.wall - session.pacer().wall_for(frame_start_us(first + 1));
    session.wait_until(frame_start_us(first + 1));
    EXPECT_EQ(stats.ticks, (std::vector<std::int64_t>{first, first + 1}));
    EXPECT_EQ(stats.lags, (std::vector<std::uint64_t>{0, 0, late}));
    EXPECT_TRUE(stats.drops.empty());
    host.wall += 2000000;  // two seconds lost: dropped, and no lag after the drop
    session.wait_until(frame_start_us(first + 2));
    ASSERT_EQ(stats.drops.size(), 1u);
    EXPECT_GT(stats.drops[0], 1900000u);
    EXPECT_EQ(stats.lags.back(), 0u);
    host.wall += 4000;
    session.presented();
    ASSERT_EQ(stats.presents.size(), 1u);
    EXPECT_EQ(stats.presents[0].first, session.pacer().wall_for(frame_start_us(first + 2)));
    EXPECT_EQ(stats.presents[0].second, host.wall);
}

// A program that only polls input (a PC booted, nothing drawn, no timer
// read): the host sleeps until the input comes, and the clock skips there
// so that the input is read exactly where polling all the way would have.
TEST(LiveSession, APurePollingLoopSleepsUntilTheInputAndReadsItWhereTheWalkWould) {
    HeadlessMachine machine;
    boot_pc(machine);
    Live live;
    const std::uint64_t arrival = 700333;
    live.host.arrivals.push_back({start_wall + arrival, key('a')});
    // The PC's own keyboard: a key it holds unread is input the loop has yet to see.
    InputSink sink{pc().keys, pc().mouse};
    int idles = 0;
    while (idles < 100000) {
        if (live.session.pump(sink) || !live.watch.seen.empty()) break;
        live.session.idle(next_frame_offset_us(live.session.now_us()));
        ++idles;
    }
    EXPECT_FALSE(only_polling()) << "a key waits unread";
    detach_machine();
    ASSERT_EQ(live.watch.seen.size(), 1u);
    // Polling all the way, one idle each, the key is delivered at the first
    // poll at or after its stamp.
    const std::uint64_t walked = after_idle_polls(0, idle_polls_before(0, arrival) + 1);
    EXPECT_EQ(live.watch.seen[0], (Delivery{arrival, walked, TimedInput::Kind::key, 'a'}));
    EXPECT_LT(idles, 30) << "the loop's idles were walked, not skipped";
    EXPECT_EQ(idles % idle_skip_multiple, idle_polls_before(0, arrival) % idle_skip_multiple + 1);
}

TEST(LiveSession, AReplayInAPurePollingLoopSleepsUntilItsNextKeyAndDeliversItWhereTheWalkWould) {
    // Read as the clock comes to it: between its keys the timeline is empty
    // and the session sleeps until where the reading stands.
    const std::string recording = "wait 42\nkey a\nwait 300\nkey b\nwait 13\nkey c\nwait 600\n";
    struct Run {
        std::vector<Delivery> seen;
        int sleeps;
    };
    auto run = [&](bool pure) {
        ScriptStream stream(bytes_of(recording));
        EXPECT_TRUE(stream.check());
        // Without a PC the session cannot tell the loop only polls: it walks.
        HeadlessMachine machine;
        if (pure) boot_pc(machine);
        Live live;
        InputTimeline timeline;
        stream.attach(timeline, {});
        live.session.replay(std::move(timeline), false);
        InputSink sink = pure ? InputSink{pc().keys, pc().mouse} : live.pc.sink;
        for (int idles = 0; live.watch.seen.size() < 3 && idles < 100000; ++idles) {
            live.session.pump(sink);
            while (sink.keys.waiting()) sink.keys.take();  // the loop reads what came
            live.session.idle(next_frame_offset_us(live.session.now_us()));
        }
        if (pure) detach_machine();
        return Run{live.watch.seen, live.host.sleeps};
    };
    const Run walked = run(false);
    const Run slept = run(true);
    ASSERT_EQ(walked.seen.size(), 3u);
    EXPECT_EQ(slept.seen, walked.seen);
    EXPECT_GT(walked.sleeps, 300) << "walking, the host sleeps once a frame";
    // Each skip is a whole number of idle_skip_multiple polls; the few
    // polls left before a key are slept one by one.
    EXPECT_LE(slept.sleeps, 3 * static_cast<int>(idle_skip_multiple + 1)) << "a few sleeps for each key";
}

}  // namespace

// A recording watched by a player: 10 s on runs unseen (no wall time), then
// paced again; at 16x sixteen virtual seconds take one of the wall's; Space
// freezes; a jump back throws RestartRequested at the next call with the
// clock and the recording back at their start, and runs unseen to 10 s before.
TEST(LiveSession, AWatchedRecordingJumpsUnseenRunsAtItsSpeedAndGoesBackFromItsStart) {
    Live live;
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "at " + std::to_string((i + 1) * 1'000'000) + "\nkey " + static_cast<char>('a' + i % 26) + "\n";
    ScriptStream stream(bytes_of(text));
    ASSERT_TRUE(stream.check());
    const std::uint64_t length_us = stream.length_us();
    EXPECT_EQ(length_us, 40'000'000u);
    InputTimeline recording;
    stream.attach(recording, {});
    live.host.from_start = [&stream](InputTimeline& input) { stream.attach(input, {}); };
    live.session.replay(std::move(recording), true, length_us);
    using Key = ReplayControl::Key;

    live.session.replay_key(Key::forward);
    EXPECT_FALSE(live.session.in_sight());
    std::uint64_t wall = live.host.wall;
    live.poll_until(9'980'000);
    EXPECT_EQ(live.host.wall, wall) << "unseen: no wall time";
    EXPECT_EQ(live.watch.seen.size(), 9u);
    live.poll_until(11'000'000);
    EXPECT_TRUE(live.session.in_sight());
    EXPECT_NEAR(static_cast<double>(live.host.wall - wall), 1'010'000.0, 20'000.0) << "paced again from 10 s";
    EXPECT_EQ(live.watch.seen.size(), 11u);

    for (int i = 0; i < 4; ++i) live.session.replay_key(Key::faster);
    wall = live.host.wall;
    live.poll_until(27'000'000);
    EXPECT_NEAR(static_cast<double>(live.host.wall - wall), 1'000'000.0, 20'000.0) << "16 virtual seconds a second";

    live.session.replay_key(Key::pause);
    ASSERT_FALSE(live.host.freezes.empty());
    EXPECT_TRUE(live.host.freezes.back().first);
    live.session.replay_key(Key::pause);
    EXPECT_FALSE(live.host.freezes.back().first);

    live.session.replay_key(Key::back);
    EXPECT_THROW(live.session.pump(live.pc.sink), RestartRequested);
    EXPECT_EQ(live.session.now_us(), 0u);
    live.watch.seen.clear();
    wall = live.host.wall;
    live.poll_until(16'980'000);
    EXPECT_EQ(live.host.wall, wall) << "back to 17 s, unseen";
    ASSERT_EQ(live.watch.seen.size(), 16u);
    EXPECT_EQ(live.watch.seen.front().a, 'a');
    EXPECT_EQ(live.watch.seen.front().stamp_us, 1'000'000u);
}

namespace {

// A recording of `text` watched on `live` with its controls, read as the
// clock comes to it and again from its start for a jump back.
struct Watched {
    std::string text;  // the recording's text, when it is one held here
    ScriptStream stream;
    Watched(Live& live, std::string recording, bool ends_session = true)
        : Watched(live, ScriptBytes{}, ends_session, std::move(recording)) {}
    Watched(Live& live, ScriptBytes bytes, bool ends_session = true, std::string recording = {})
        : text(std::move(recording)), stream(bytes ? std::move(bytes) : bytes_of(text)) {
        EXPECT_TRUE(stream.check());
        const std::uint64_t length_us = stream.length_us();
        InputTimeline input;
        stream.attach(input, {});
        live.host.from_start = [this](InputTimeline& again) { stream.attach(again, {}); };
        live.session.replay(std::move(input), ends_session, length_us);
    }
};

// Keys a second apart, `seconds` of them: "at 1000000 / key a", ...
std::string keys_each_second(int seconds) {
    std::string text;
    for (int i = 1; i <= seconds; ++i)
        text +=
            "at " + std::to_string(std::uint64_t{1'000'000} * i) + "\nkey " + static_cast<char>('a' + i % 26) + "\n";
    return text;
}

// The game's busy loop as Live::poll_until, a jump back's restart caught as
// main catches it (the PC booted again): answers whether the session ended.
bool poll_through_restarts(Live& live, std::uint64_t until) {
    for (;;) {
        try {
            live.poll_until(until);
            return live.session.ended();
        } catch (const RestartRequested&) {}
    }
}

}  // namespace

// Hundreds of thousands of pointer moves, a thousand at each moment as a
// flood of them arrives, watched to 25 s, 10 s back (read again from the
// start, unseen to 15 s) and on to the end: the replay's timeline holds a
// piece of the recording at most, never a moment's burst or the whole.
TEST(LiveSession, ALongRecordingStreamsInTheSameMemoryThroughAJumpBack) {
    constexpr std::uint64_t events = 300'000, burst = 1'000, step_us = 100'000;  // 300 moments: 30 s
    Live live;
    Watched watched(live, generated_moves(events, burst, step_us));
    struct Held : LiveObserver {
        LiveSession* session = nullptr;
        std::size_t most = 0;
        std::uint64_t moves = 0, closes = 0;
        void delivered(const TimedInput& e, bool, const InputSink&, std::uint64_t) override {
            most = std::max(most, session->replay_input()->held());
            moves += e.kind == TimedInput::Kind::move;
            closes += e.kind == TimedInput::Kind::close;
        }
    } held;
    held.session = &live.session;
    live.session.set_observer(&held);
    live.poll_until(25'000'000);
    // The moments at or before 25 s: 1 ms, 101 ms, ... 24.901 s.
    EXPECT_EQ(held.moves, 250 * burst);
    live.session.replay_key(ReplayControl::Key::back);
    EXPECT_TRUE(poll_through_restarts(live, 40'000'000));
    EXPECT_EQ(held.moves, 250 * burst + events) << "all of it again from its start";
    EXPECT_EQ(held.closes, 1u);
    const std::uint64_t last_us = generated_move_us(events - 1, burst, step_us);
    EXPECT_GE(live.session.now_us(), last_us) << "closed at the first call at or after its last moment";
    EXPECT_LT(live.session.now_us(), last_us + 1000);
    EXPECT_LE(held.most, ScriptStream::feed_piece_events + 1) << "a piece held, not a burst of " << burst;
}

// Left then Right at once: the Right counts from where the Left took the
// player (10 s back), not from where the run from the start has reached,
// whether the start again is still to come or the run unseen is on its way.
TEST(LiveSession, AKeyDuringAJumpBackCountsFromTheJumpsTarget) {
    using Key = ReplayControl::Key;
    for (const bool run_begun : {false, true}) {
        SCOPED_TRACE(run_begun ? "the run unseen on its way" : "the start again still to come");
        Live live;
        Watched watched(live, keys_each_second(300));
        live.poll_until(180'000'000);
        live.session.replay_key(Key::back);
        EXPECT_EQ(live.session.replay_position_us(), 170'000'000u);
        if (run_begun) {
            EXPECT_THROW(live.poll_until(5'000'000), RestartRequested);
            live.poll_until(5'000'000);
            EXPECT_FALSE(live.session.in_sight());
        }
        live.session.replay_key(Key::forward);
        EXPECT_EQ(live.session.replay_position_us(), 180'000'000u);
        EXPECT_EQ(live.session.replay_title(), "Veklija - 3:00 / 5:00, 1x");
        const std::uint64_t wall = live.host.wall;
        EXPECT_FALSE(poll_through_restarts(live, 179'900'000));
        EXPECT_FALSE(live.session.in_sight());
        EXPECT_EQ(live.host.wall, wall) << "unseen up to 3:00";
        live.poll_until(180'100'000);
        EXPECT_TRUE(live.session.in_sight()) << "back in sight at 3:00";
    }
}

// A loop that only polls sleeps until the recording's next key: the title
// shows where the recording has come to on the wall meanwhile, not where
// the last platform call stood.
TEST(LiveSession, AReplaysTitleMovesWhileAPurePollingLoopSleeps) {
    HeadlessMachine machine;
    boot_pc(machine);
    Live live;
    Watched watched(live, std::string("at 10000000\nkey a\nat 20000000\nkey b\n"), false);
    std::vector<std::string> titles;
    for (const std::uint64_t look : {5'500'000, 12'250'000}) {
        bool looked = false;
        live.host.during_sleep = [&, look](std::uint64_t until) {
            if (looked || until < start_wall + look) return false;
            looked = true;
            live.host.wall = start_wall + look;
            EXPECT_EQ(live.session.replay_position_us(), look) << "the wall's moment, one to one at 1x";
            titles.push_back(live.session.replay_title());
            return false;
        };
        InputSink sink{pc().keys, pc().mouse};
        while (!looked) {
            live.session.pump(sink);
            while (sink.keys.waiting()) sink.keys.take();
            live.session.idle(next_frame_offset_us(live.session.now_us()));
        }
    }
    detach_machine();
    EXPECT_EQ(titles, (std::vector<std::string>{"Veklija - 0:05 / 0:20, 1x", "Veklija - 0:12 / 0:20, 1x"}));
}

// Esc ends a watched recording as closing its window does: the session
// closes at the next platform call, the rest of the recording unplayed,
// even in a pause; the player's other keys stay the controls'.
TEST(LiveSession, EscEndsAWatchedRecordingAsAClosedWindowDoes) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        Live live;
        Watched watched(live, keys_each_second(60));
        live.poll_until(2'500'000);
        if (paused) {
            live.session.replay_key(ReplayControl::Key::pause);
            EXPECT_TRUE(live.session.frozen());
        }
        live.session.replay_key(ReplayControl::Key::end);
        EXPECT_FALSE(live.session.frozen()) << "thawed to be closed";
        live.poll_until(60'000'000);
        EXPECT_TRUE(live.session.ended());
        ASSERT_EQ(live.watch.seen.size(), 3u) << "two keys, then the close";
        EXPECT_EQ(live.watch.seen.back().kind, TimedInput::Kind::close);
        EXPECT_EQ(live.watch.seen.back().call_us, live.session.now_us());
        EXPECT_LT(live.session.now_us(), 2'600'000u);
    }
}
