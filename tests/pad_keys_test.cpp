// The pad mapping both machines share, fed whole states as the page polls
// them: several changes in one poll, repeats stamped when they came due, a
// pad gone, and two pads at once.
#include <gtest/gtest.h>

#include <vector>

#include "platform/live/pad_keys.h"
#include "platform/pc/dos_key_codes.h"

namespace {

PadState with(std::initializer_list<PadButton> down) {
    PadState s;
    for (PadButton b : down) s.set(b, true);
    return s;
}

class PadMapping : public ::testing::Test {
protected:
    PadMapping() { pad.set_repeat({400, 50}); }
    std::vector<PadKeyPress> update(int id, const PadState& s, std::uint64_t at_ms) {
        std::vector<PadKeyPress> keys;
        pad.update(id, s, at_ms, keys);
        return keys;
    }
    std::vector<PadKeyPress> repeats(std::uint64_t at_ms) {
        std::vector<PadKeyPress> keys;
        pad.repeat(at_ms, keys);
        return keys;
    }
    PadKeys pad;
};

TEST_F(PadMapping, EveryButtonGivesItsKeyInTheButtonsOrder) {
    // All at once in one poll: one key each, in PadButton's order.
    PadState all;
    all.buttons = (1u << static_cast<int>(PadButton::count)) - 1;
    const std::vector<PadKeyPress> expected = {
        {key_enter, false, 7}, {key_esc, false, 7},  {'O', false, 7},      {'I', false, 7},
        {key_esc, false, 7},   {key_tab, false, 7},  {'S', false, 7},      {'L', false, 7},
        {scan_up, true, 7},    {scan_down, true, 7}, {scan_left, true, 7}, {scan_right, true, 7},
    };
    EXPECT_EQ(update(0, all, 7), expected);
    EXPECT_TRUE(update(0, all, 8).empty()) << "held, not pressed again";
    EXPECT_TRUE(update(0, PadState{}, 9).empty()) << "a release gives no key";
}

TEST_F(PadMapping, RepeatsAreStampedWhenTheyCameDue) {
    update(0, with({PadButton::dpad_down}), 1000);
    const std::vector<PadKeyPress> due = repeats(1525);
    EXPECT_EQ(due,
              (std::vector<PadKeyPress>{{scan_down, true, 1400}, {scan_down, true, 1450}, {scan_down, true, 1500}}));
    update(0, PadState{}, 1530);
    EXPECT_TRUE(repeats(9000).empty());
}

TEST_F(PadMapping, ALongStallGivesAFewRepeatsNotAFlood) {
    update(0, with({PadButton::dpad_left}), 0);
    EXPECT_EQ(repeats(100000).size(), 4u);
    EXPECT_EQ(repeats(100050).size(), 1u);
}

TEST_F(PadMapping, TwoPadsAreHeldApartAndAGonePadLetsGo) {
    update(1, with({PadButton::dpad_up}), 0);
    update(2, with({PadButton::dpad_right}), 100);  // the newest direction repeats
    pad.removed(1);
    EXPECT_EQ(repeats(500), (std::vector<PadKeyPress>{{scan_right, true, 500}}));
    pad.removed(2);
    EXPECT_TRUE(repeats(2000).empty());
    // Seen again, a held button is a new press.
    EXPECT_EQ(update(2, with({PadButton::dpad_right}), 3000), (std::vector<PadKeyPress>{{scan_right, true, 3000}}));
}

TEST_F(PadMapping, StickAndTriggersInOneState) {
    PadState s;
    s.axis(PadAxis::left_x) = -20000;
    s.axis(PadAxis::left_y) = 9000;  // resting a little off centre
    s.axis(PadAxis::right_trigger) = 30000;
    EXPECT_EQ(update(0, s, 5), (std::vector<PadKeyPress>{{scan_left, true, 5}, {'D', false, 5}}));
    s.axis(PadAxis::left_trigger) = 30000;  // the other trigger too: D again
    EXPECT_EQ(update(0, s, 6), (std::vector<PadKeyPress>{{'D', false, 6}}));
    s.axis(PadAxis::left_trigger) = -32768;  // a trigger has no other way
    EXPECT_TRUE(update(0, s, 7).empty());
}

}  // namespace
