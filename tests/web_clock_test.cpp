// The browser machine's paced virtual clock on a fake page: virtual time
// moves as on the headless machine and never runs ahead of the wall clock;
// a stall's lag is dropped, a hidden page holds time still, and input
// arriving ends a wait at its own moment.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/web/web_clock.h"

namespace {

// A page whose wall clock moves only when the clock sleeps (or the test
// moves it), and which can be hidden or have input arrive during a sleep.
class FakePage : public PacingHost {
public:
    double wall = 1000;  // ms; the page has been open a while
    bool hidden = false;
    std::vector<int> sleeps;
    std::optional<double> input_at;       // the next sleep wakes for input then
    std::optional<double> shown_again_at; // a sleep while hidden ends with the page shown then

    double wall_ms() override { return wall; }
    bool page_hidden() override { return hidden; }
    Woken sleep_ms(int ms) override {
        sleeps.push_back(ms);
        if (hidden && shown_again_at) {
            wall = *shown_again_at;
            hidden = false;
            return Woken::visibility;
        }
        if (input_at && *input_at < wall + ms) {
            wall = *input_at;
            input_at.reset();
            return Woken::input;
        }
        wall += ms;
        return Woken::timeout;
    }
};

constexpr std::uint64_t frame_us = 16667;  // frame 1 begins here

TEST(WebClock, AWaitLastsUntilTheWallClockHasReachedItsDeadline) {
    FakePage page;
    WebClock clock(page);
    clock.wait_until(frame_us, true);
    EXPECT_EQ(clock.now_us(), frame_us);
    EXPECT_EQ(page.sleeps, (std::vector<int>{17}));  // whole milliseconds, rounded up
    EXPECT_GE(page.wall - 1000, 16.667);
}

TEST(WebClock, IdlePollsStepAQuantumAndSleepOnlyOnceAFrame) {
    FakePage page;
    WebClock clock(page);
    std::vector<std::uint64_t> seen;
    while (clock.now_us() < frame_us) {
        clock.idle(frame_us, true);
        seen.push_back(clock.now_us());
    }
    // As on the headless machine: 1 ms a poll, the last one stopping at the boundary.
    ASSERT_EQ(seen.size(), 17u);
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], (i + 1) * 1000u);
    EXPECT_EQ(seen.back(), frame_us);
    EXPECT_EQ(page.sleeps.size(), 1u) << "the first poll sleeps to the boundary, the rest catch up";
}

TEST(WebClock, VirtualTimeNeverRunsAheadOfTheWallClock) {
    FakePage page;
    WebClock clock(page);
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) clock.wait_until(clock.now_us() + 5000, true);
        else clock.idle((clock.now_us() / frame_us + 1) * frame_us, true);
        ASSERT_LE(static_cast<double>(clock.now_us()) / 1000.0, page.wall - 1000 + 1e-9) << "step " << i;
    }
}

TEST(WebClock, AShortStallIsCaughtUpALongOneIsDropped) {
    FakePage page;
    WebClock clock(page);
    clock.wait_until(frame_us, true);
    page.wall += 200;  // the page was busy for 200 ms: caught up without sleeping
    page.sleeps.clear();
    clock.wait_until(frame_us + 150000, true);
    EXPECT_TRUE(page.sleeps.empty());

    page.wall += 2000;  // two seconds lost: dropped, not raced through
    const std::uint64_t at = clock.now_us();
    clock.wait_until(at + 10000, true);
    page.sleeps.clear();
    clock.wait_until(at + 20000, true);
    EXPECT_EQ(page.sleeps, (std::vector<int>{10})) << "after the drop the clock is paced again";
}

TEST(WebClock, AHiddenPageHoldsTimeStillAndResumesWhereItWas) {
    FakePage page;
    WebClock clock(page);
    clock.wait_until(frame_us, true);
    page.hidden = true;
    page.shown_again_at = page.wall + 60000;  // away for a minute
    clock.wait_until(2 * frame_us, true);
    EXPECT_EQ(clock.now_us(), 2 * frame_us);
    // Back on time: a frame later in virtual time is a frame later on the wall.
    EXPECT_NEAR(page.wall - *page.shown_again_at, 16.667, 1.0);
    EXPECT_NEAR(static_cast<double>(clock.virtual_at(page.wall)), 2.0 * frame_us, 1000.0);
}

TEST(WebClock, InputEndsAWaitAtTheMomentItArrived) {
    FakePage page;
    WebClock clock(page);
    page.input_at = page.wall + 5.5;
    clock.wait_until(frame_us, true);
    EXPECT_EQ(clock.now_us(), 5500u);
    EXPECT_EQ(clock.virtual_at(page.wall), 5500u);
    clock.wait_until(frame_us, true);  // the rest of the wait
    EXPECT_EQ(clock.now_us(), frame_us);
}

TEST(WebClock, AScriptedRunSleepsThroughInput) {
    FakePage page;
    WebClock clock(page);
    page.input_at = page.wall + 5.5;
    clock.wait_until(frame_us, false);
    EXPECT_EQ(clock.now_us(), frame_us);
}

}  // namespace
