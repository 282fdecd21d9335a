// Watching a recording: what each key asks of the machine, and the title.
#include <gtest/gtest.h>

#include "platform/live/replay_control.h"

namespace {

using Key = ReplayControl::Key;

TEST(ReplayControl, SpeedsGoFromAQuarterTo16Times) {
    ReplayControl r;
    r.start(60'000'000);
    EXPECT_EQ(r.speed(), 1.0);
    // The last 16 is a press at top speed: the speed already equals the expected one, so
    // speed_changed must be false.
    const double faster[] = {2, 4, 8, 16, 16};
    for (double s : faster) {
        const bool changes = r.speed() != s;
        EXPECT_EQ(r.press(Key::faster, 0).speed_changed, changes);
        EXPECT_EQ(r.speed(), s);
    }
    const double slower[] = {8, 4, 2, 1, 0.5, 0.25, 0.25};
    for (double s : slower) {
        r.press(Key::slower, 0);
        EXPECT_EQ(r.speed(), s);
    }
    EXPECT_FALSE(r.press(Key::slower, 0).speed_changed) << "no slower than a quarter";
}

// A jump is ten seconds. Forward from 45 s gives 55 s, but from 55 s it is held at 59 s, one
// second short of the 60 s length. Going back needs a restart, then an unseen run to the target:
// 25 s gives 15 s. A target of 0 means nothing is run unseen.
TEST(ReplayControl, JumpsOnRunUnseenToTheMomentAndBackFromTheStart) {
    struct Case {
        Key key;
        std::uint64_t now_us;
        bool restart;
        std::uint64_t unseen_to_us;
    };
    const Case cases[] = {
        {Key::forward, 5'000'000, false, 15'000'000},
        {Key::forward, 45'000'000, false, 55'000'000},
        {Key::forward, 55'000'000, false, 59'000'000},  // short of the end: the end is still seen
        {Key::forward, 59'500'000, false, 0},           // nowhere further to go
        {Key::back, 25'000'000, true, 15'000'000},
        {Key::back, 4'000'000, true, 0},  // back past the start: the start
        {Key::restart, 40'000'000, true, 0},
    };
    for (const Case& c : cases) {
        ReplayControl r;
        r.start(60'000'000);
        const ReplayControl::Action a = r.press(c.key, c.now_us);
        EXPECT_EQ(a.restart, c.restart) << c.now_us;
        EXPECT_EQ(a.unseen_to_us, c.unseen_to_us) << c.now_us;
        // The target itself is already seen: for 15,000,000 us, 14,999,999 is unseen and
        // 15,000,000 is not. With target 0, both checks ask about time 0 and expect it seen.
        EXPECT_EQ(r.unseen(c.unseen_to_us ? c.unseen_to_us - 1 : 0), c.unseen_to_us > 0);
        EXPECT_FALSE(r.unseen(c.unseen_to_us));
    }
}

TEST(ReplayControl, SpacePausesAndGoesOn) {
    ReplayControl r;
    r.start(1'000'000);
    EXPECT_TRUE(r.press(Key::pause, 0).pause_changed);
    EXPECT_TRUE(r.paused());
    r.press(Key::pause, 0);
    EXPECT_FALSE(r.paused());
}

TEST(ReplayControl, TheTitleShowsWhereItIsTheLengthAndTheSpeed) {
    ReplayControl r;
    r.start(90'500'000);
    // Part seconds are dropped, not rounded: 12.999999 s reads 0:12, and the 90.5 s length reads
    // 1:30.
    EXPECT_EQ(r.title(12'999'999), "Veklija - 0:12 / 1:30, 1x");
    r.press(Key::slower, 0);
    r.press(Key::slower, 0);
    r.press(Key::pause, 0);
    // A time past the end shows as the length, so 95 s reads 1:30. Two slower presses take 1 to
    // 0.5 and then 0.25, written as 1/4x.
    EXPECT_EQ(r.title(95'000'000), "Veklija - 1:30 / 1:30, 1/4x, paused");
    // 3725 s is 3600 + 120 + 5; the hours appear once there are some, and the minutes then take
    // two digits.
    EXPECT_EQ(replay_clock_text(3'725'000'000), "1:02:05");
}

// A jump counts from where the player is: during a jump back (the start
// again still to come, then the run unseen from it) and a jump on, that is
// the jump's target, for the next jump and for the title alike.
TEST(ReplayControl, AKeyDuringAJumpCountsFromItsTarget) {
    struct Case {
        const char* what;
        Key first;
        std::uint64_t first_at_us;
        bool restarted;  // the machine went back to the start before the second key
        Key second;
        std::uint64_t second_at_us;
        bool restart;
        std::uint64_t unseen_to_us;
    };
    // Left at 180 s aims at 170 s, so Right aims at 180 s whether or not the machine has restarted
    // yet. Before the restart, Right asks for no second one, as the first is still pending. Right
    // then Left goes 60, 70, 60 s, and needs a restart because the machine has already reached 61
    // s.
    const Case cases[] = {
        {"Left, then Right before the start again", Key::back, 180'000'000, false, Key::forward, 180'000'000, false,
         180'000'000},
        {"Left, then Right on the run unseen", Key::back, 180'000'000, true, Key::forward, 5'000'000, false,
         180'000'000},
        {"Left twice", Key::back, 180'000'000, true, Key::back, 30'000, true, 160'000'000},
        {"Right twice", Key::forward, 60'000'000, false, Key::forward, 60'000'040, false, 80'000'000},
        {"Home, then Right", Key::restart, 200'000'000, false, Key::forward, 200'000'000, false, 10'000'000},
        {"Right, then Left", Key::forward, 60'000'000, false, Key::back, 61'000'000, true, 60'000'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayControl r;
        r.start(300'000'000);
        r.press(c.first, c.first_at_us);
        // The restart drops the machine's clock to near zero, but the jump's target must outlive
        // it.
        if (c.restarted) r.restarted();
        const ReplayControl::Action a = r.press(c.second, c.second_at_us);
        EXPECT_EQ(a.restart, c.restart);
        EXPECT_EQ(a.unseen_to_us, c.unseen_to_us);
        // After Home then Right the clock still says 200 s while the position is 10 s: with a
        // restart pending, a clock beyond the target does not mean the jump has arrived.
        EXPECT_EQ(r.position(c.second_at_us), c.unseen_to_us);
    }
    ReplayControl r;
    r.start(300'000'000);
    r.press(Key::back, 180'000'000);
    r.restarted();
    // 180 s less ten is 170 s, shown as 2:50 although the machine has only run 2 s since its
    // restart.
    EXPECT_EQ(r.title(2'000'000), "Veklija - 2:50 / 5:00, 1x") << "the title shows where the player is going";
    EXPECT_EQ(r.position(170'000'000), 170'000'000u);
    EXPECT_EQ(r.position(171'000'000), 171'000'000u) << "arrived: on from there";
}

TEST(ReplayControl, EscEndsTheWatching) {
    ReplayControl r;
    r.start(60'000'000);
    const ReplayControl::Action a = r.press(Key::end, 5'000'000);
    EXPECT_TRUE(a.end);
    EXPECT_FALSE(a.restart);
    EXPECT_EQ(a.unseen_to_us, 0u);
    // The end belongs to the Esc press alone; a later key's action does not repeat it.
    EXPECT_FALSE(r.press(Key::pause, 0).end);
}

}  // namespace
