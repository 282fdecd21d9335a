#include <gtest/gtest.h>

#include <string>

#include "game/state.h"
#include "platform/graphics.h"
#include "screens/screens.h"
#include "support/headless_pc.h"
#include "support/screen_script.h"

using namespace screen_script;

namespace {

enum class Opened { game, instructions, options };

const char* name(Opened o) {
    switch (o) {
    case Opened::game: return "game";
    case Opened::instructions: return "instructions";
    case Opened::options: return "options";
    }
    return "?";
}

// Clicks at (x, y) and then types "abcd". The instructions pages take the
// release and two keys before the title screen takes the third; the options
// dialog takes one; a press that starts a game leaves all four unread.
Opened click_on_title(int x, int y) {
    HeadlessPc pc;
    pc.machine.click(x, y);
    type(pc.machine, "abcd");
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    const std::string left = keys_left();
    if (left == "d") return Opened::instructions;
    if (left == "cd") return Opened::options;
    EXPECT_EQ(left, "abcd") << "at " << x << "," << y;
    return Opened::game;
}

}  // namespace

TEST(TitleScreen, PressAreasAreStrictlyInsideTheirBoxes) {
    struct Case {
        int x, y;
        Opened expected;
    };
    const Case cases[] = {
        // Instructions box (120, 300)-(510, 324): its edges start a game.
        {120, 312, Opened::game},
        {121, 312, Opened::instructions},
        {509, 312, Opened::instructions},
        {510, 312, Opened::game},
        {300, 300, Opened::game},
        {300, 301, Opened::instructions},
        {300, 323, Opened::instructions},
        {300, 324, Opened::game},
        // Options box (150, 325)-(485, 349), away from the level indicator.
        {150, 337, Opened::game},
        {151, 337, Opened::options},
        {484, 337, Opened::options},
        {485, 337, Opened::game},
        {200, 325, Opened::game},
        {200, 326, Opened::options},
        {200, 348, Opened::options},
        {200, 349, Opened::game},
        // The start box and the rest of the screen.
        {300, 362, Opened::game},
        {5, 5, Opened::game},
        {300, 150, Opened::game},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(name(click_on_title(c.x, c.y)), name(c.expected)) << "press at " << c.x << "," << c.y;
    }
}

TEST(TitleScreen, KeysChooseWhatHappens) {
    struct Case {
        std::uint8_t key;
        std::int16_t result;
        const char* left;  // of "abcd" typed after the key
    };
    const Case cases[] = {
        {27, -1, "abcd"}, {'x', 0, "abcd"}, {' ', 0, "abcd"}, {13, 0, "abcd"},
        {'I', 0, ""},     {'i', 0, ""},     {'O', 0, "cd"},   {'o', 0, "cd"},
    };
    for (const Case& c : cases) {
        HeadlessPc pc;
        pc.machine.key(c.key);
        type(pc.machine, "abcd");
        arm_watchdog(pc.machine);
        EXPECT_EQ(title_screen(), c.result) << "key " << int(c.key);
        EXPECT_EQ(keys_left(), c.left) << "key " << int(c.key);
    }
}

TEST(TitleScreen, EscWinsOverAPressInTheSamePass) {
    HeadlessPc pc;
    pc.machine.move(300, 337);
    pc.machine.press();
    pc.machine.key(27);
    pc.machine.wait_frames(5);
    pc.machine.release();
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), -1);
    EXPECT_EQ(start_level, 1);
}

TEST(TitleScreen, ExtendedKeyStartsAGameAndLeavesItsScanCode) {
    HeadlessPc pc;
    pc.machine.extended(72);
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    EXPECT_EQ(::pc().keys.codes(), (std::vector<std::uint8_t>{72}));
}

TEST(TitleScreen, PressThatStartsAGameReturnsWhileTheButtonIsDown) {
    HeadlessPc pc;
    pc.machine.move(300, 420);
    pc.machine.press();
    pc.machine.wait_frames(30);
    pc.machine.release();
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    EXPECT_NE(::pc().mouse.buttons(), 0);
}

TEST(TitleScreen, HeldPressOnInstructionsEndsTheFirstPageAtItsRelease) {
    HeadlessPc pc;
    pc.machine.move(300, 312);
    pc.machine.press();
    pc.machine.wait_frames(20);
    pc.machine.release();
    // Page 2 and page 3, then a key for the title screen.
    type(pc.machine, "xyz!");
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    EXPECT_EQ(keys_left(), "!");
}

TEST(TitleScreen, HeldPressOverTheLevelIndicatorAdvancesTheLevelOnce) {
    struct Case {
        int x, y;
        std::int16_t level_after;
    };
    // The options box and the dialog's level indicator overlap at x 361-399,
    // y 326-348; outside the overlap the dialog opens and changes nothing.
    const Case cases[] = {
        {361, 326, 2}, {399, 326, 2}, {361, 348, 2}, {399, 348, 2}, {380, 337, 2},
        {360, 337, 1}, {400, 337, 1},
    };
    for (const Case& c : cases) {
        HeadlessPc pc;
        pc.machine.move(c.x, c.y);
        pc.machine.press();
        pc.machine.wait_frames(30);
        pc.machine.release();
        // One key closes the dialog, the next starts the game.
        type(pc.machine, "ab");
        arm_watchdog(pc.machine);
        EXPECT_EQ(title_screen(), 0);
        EXPECT_EQ(start_level, c.level_after) << "press at " << c.x << "," << c.y;
        EXPECT_EQ(keys_left(), "") << "press at " << c.x << "," << c.y;
    }
}

TEST(TitleScreen, PaintsTheScreenYellowAndLeavesThePointerShown) {
    HeadlessPc pc;
    pc.machine.wait_frames(3);
    pc.machine.key('x');
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {60, 300}, {600, 420}}) {
        EXPECT_EQ(getpixel(x, y), 14) << x << "," << y;
    }
    EXPECT_EQ(::pc().mouse.hide_depth(), 0);
}

TEST(TitleScreen, WithoutAMouseKeysAloneDriveItAndTheDriverIsLeftAlone) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    const int depth = ::pc().mouse.hide_depth();
    // Options: level up, close; instructions: three pages; then play.
    pc.machine.key('o');
    type(pc.machine, "lq");
    type(pc.machine, "iabc");
    type(pc.machine, "z");
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    EXPECT_EQ(start_level, 2);
    EXPECT_EQ(keys_left(), "");
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
}
