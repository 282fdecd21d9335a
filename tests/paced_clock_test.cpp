// The virtual clock run paced on a fake host (as the browser runs it):
// virtual time moves as on the headless machine and never runs ahead of the
// wall clock; an idle poll ahead of the wall sleeps to the frame boundary;
// a stall's lag is dropped, a hidden page holds time still, and input
// arriving ends an idle's oversleep but not a wait.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/live/pacing.h"
#include "platform/pc/virtual_clock.h"

namespace {

// A host whose wall clock moves only when the clock sleeps (or the test
// moves it), and which can be hidden or have input arrive during a sleep.
class FakeHost : public PacingHost {
public:
    std::uint64_t wall = 1000000;  // us; the page has been open a while
    bool hidden = false;
    std::vector<std::uint64_t> sleeps;            // how long each sleep asked for
    std::optional<std::uint64_t> input_at;        // the next sleep wakes for input then
    std::optional<std::uint64_t> shown_again_at;  // a sleep while hidden ends with the page shown then

    std::uint64_t wall_us() override { return wall; }
    bool holds_still() override { return hidden; }
    bool sleep_until(std::uint64_t until) override {
        sleeps.push_back(until - wall);
        if (hidden && shown_again_at) {
            wall = *shown_again_at;
            hidden = false;
            return false;
        }
        if (input_at && *input_at < until) {
            wall = *input_at;
            input_at.reset();
            return true;
        }
        wall = until;
        return false;
    }
};

constexpr std::uint64_t frame_us = 16667;  // frame 1 begins here

TEST(PacedClock, AWaitLastsUntilTheWallClockHasReachedItsDeadline) {
    FakeHost host;
    PacedClock clock(host);
    clock.wait_until(frame_us);
    EXPECT_EQ(clock.now_us(), frame_us);
    EXPECT_EQ(host.sleeps, (std::vector<std::uint64_t>{frame_us}));
    EXPECT_EQ(host.wall - 1000000, frame_us);
}

TEST(PacedClock, IdlePollsStepAQuantumAndSleepOnlyOnceAFrame) {
    FakeHost host;
    PacedClock clock(host);
    std::vector<std::uint64_t> seen;
    while (clock.now_us() < frame_us) {
        clock.idle(frame_us);
        seen.push_back(clock.now_us());
    }
    // As on the headless machine: 1 ms a poll, the last one stopping at the boundary.
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], (i + 1) * 1000u);
    EXPECT_EQ(seen.back(), frame_us);
    EXPECT_EQ(host.sleeps, (std::vector<std::uint64_t>{frame_us}))
        << "the first poll sleeps to the boundary, the rest catch up";
}

TEST(PacedClock, VirtualTimeNeverRunsAheadOfTheWallClock) {
    FakeHost host;
    PacedClock clock(host);
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) clock.wait_until(clock.now_us() + 5000);
        else clock.idle(next_frame_offset_us(clock.now_us()));
        ASSERT_LE(clock.now_us(), host.wall - 1000000) << "step " << i;
    }
}

TEST(PacedClock, AShortStallIsCaughtUpALongOneIsDropped) {
    FakeHost host;
    PacedClock clock(host);
    clock.wait_until(frame_us);
    host.wall += 200000;  // the page was busy for 200 ms: caught up without sleeping
    host.sleeps.clear();
    clock.wait_until(frame_us + 150000);
    EXPECT_TRUE(host.sleeps.empty());
    EXPECT_EQ(clock.pacer().dropped_us(), 0u);

    host.wall += 2000000;  // two seconds lost: dropped, not raced through
    const std::uint64_t at = clock.now_us();
    clock.wait_until(at + 10000);
    EXPECT_GT(clock.pacer().dropped_us(), 1900000u);
    host.sleeps.clear();
    clock.wait_until(at + 20000);
    EXPECT_EQ(host.sleeps, (std::vector<std::uint64_t>{10000})) << "after the drop the clock is paced again";
}

TEST(PacedClock, AHiddenPageHoldsTimeStillAndResumesWhereItWas) {
    FakeHost host;
    PacedClock clock(host);
    clock.wait_until(frame_us);
    host.hidden = true;
    host.shown_again_at = host.wall + 60000000;  // away for a minute
    clock.wait_until(2 * frame_us);
    EXPECT_EQ(clock.now_us(), 2 * frame_us);
    // Back on time: a frame later in virtual time is a frame later on the wall.
    EXPECT_EQ(host.wall - *host.shown_again_at, frame_us);
    EXPECT_EQ(clock.pacer().virtual_at(host.wall), 2 * frame_us);
    EXPECT_FALSE(clock.pacer().frozen());
    EXPECT_EQ(clock.pacer().frozen_total_us(), 60000000u);
    EXPECT_EQ(clock.pacer().dropped_us(), 0u) << "the minute away is no lag";
}

TEST(PacedClock, InputEndsAnIdlesSleepOnTheWayToTheBoundaryNotAWait) {
    FakeHost host;
    PacedClock clock(host);
    host.input_at = host.wall + 5500;
    clock.idle(frame_us);
    // Woken at 5.5 ms: the quantum's moment has passed, so the poll returns
    // at once and the next polls catch up to the input's moment unslept.
    EXPECT_EQ(clock.now_us(), 1000u);
    EXPECT_EQ(host.wall - 1000000, 5500u);
    host.sleeps.clear();
    for (int i = 0; i < 4; ++i) clock.idle(frame_us);
    EXPECT_EQ(clock.now_us(), 5000u);
    EXPECT_TRUE(host.sleeps.empty());

    host.input_at = host.wall + 3000;
    clock.wait_until(frame_us);
    EXPECT_EQ(clock.now_us(), frame_us) << "a wait goes to its deadline; the input is delivered after it";
    EXPECT_EQ(host.wall - 1000000, frame_us);
}

}  // namespace
