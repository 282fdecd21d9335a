#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/state.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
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

// Clicks at (x, y) and then types "abcd". The three instructions pages take
// three keys (the click that opened them ends none) before the title screen
// takes the fourth; the options dialog takes one; a press that starts a game
// leaves all four unread.
Opened click_on_title(int x, int y) {
    HeadlessPc pc;
    pc.machine.click(x, y);
    type(pc.machine, "abcd");
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    const std::string left = keys_left();
    if (left.empty()) return Opened::instructions;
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
        {key_esc, -1, "abcd"}, {'x', 0, "abcd"}, {' ', 0, "abcd"}, {key_enter, 0, "abcd"},
        {'I', 0, ""},          {'i', 0, ""},     {'O', 0, "cd"},   {'o', 0, "cd"},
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
    pc.machine.key(key_esc);
    pc.machine.wait_frames(5);
    pc.machine.release();
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), -1);
    EXPECT_EQ(start_level, 1);
}

TEST(TitleScreen, ExtendedKeyStartsAGameAndLeavesItsScanCode) {
    HeadlessPc pc;
    pc.machine.extended(scan_up);
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    EXPECT_EQ(::pc().keys.codes(), (std::vector<std::uint8_t>{scan_up}));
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

// The press that opens a screen is not also a press inside it, however long
// it is held: 0 is a press and release within one frame.
constexpr int held_frames[] = {0, 1, 6, 30};

TEST(TitleScreen, PressOnInstructionsOpensThePagesAtPageOne) {
    for (int frames : held_frames) {
        HeadlessPc pc;
        pc.machine.move(300, 312);
        pc.machine.press();
        pc.machine.wait_frames(frames);
        pc.machine.release();
        // Pages 1, 2 and 3 each take a key, then the title screen starts a game.
        type(pc.machine, "xyz!");
        arm_watchdog(pc.machine);
        EXPECT_EQ(title_screen(), 0);
        EXPECT_EQ(keys_left(), "") << "held " << frames << " frames";
    }
}

TEST(TitleScreen, PageOneStillEndsByAKeyDuringTheOpeningPressOrByANewClick) {
    {
        // A key while the opening press is held ends page 1; page 2 then
        // goes on ignoring that press, and takes the next key.
        HeadlessPc pc;
        pc.machine.move(300, 312);
        pc.machine.press();
        pc.machine.wait_frames(5);
        pc.machine.key('x');
        pc.machine.wait_frames(25);
        pc.machine.release();
        type(pc.machine, "yz!");
        arm_watchdog(pc.machine);
        EXPECT_EQ(title_screen(), 0);
        EXPECT_EQ(keys_left(), "");
    }
    for (int frames : held_frames) {
        // Once the opening press is let go, a new click ends page 1.
        HeadlessPc pc;
        pc.machine.move(300, 312);
        pc.machine.press();
        pc.machine.wait_frames(frames);
        pc.machine.release();
        pc.machine.wait_frames(10);
        pc.machine.click(300, 200);
        type(pc.machine, "yz!");
        arm_watchdog(pc.machine);
        EXPECT_EQ(title_screen(), 0);
        EXPECT_EQ(keys_left(), "") << "held " << frames << " frames";
    }
}

TEST(TitleScreen, PressOverTheLevelIndicatorOpensTheOptionsAndChangesNothing) {
    // The options box and the dialog's level indicator overlap at x 361-399,
    // y 326-348: the press that opens the dialog there is not a press on
    // the indicator, however long it is held; a new click on it is.
    const std::pair<int, int> places[] = {{361, 326}, {399, 326}, {361, 348}, {399, 348}, {380, 337}, {360, 337}};
    for (auto [x, y] : places) {
        for (int frames : held_frames) {
            for (bool new_click : {false, true}) {
                HeadlessPc pc;
                pc.machine.move(x, y);
                pc.machine.press();
                pc.machine.wait_frames(frames);
                pc.machine.release();
                if (new_click) {
                    pc.machine.wait_frames(5);
                    pc.machine.click(380, 335);
                }
                // One key closes the dialog, the next starts the game.
                type(pc.machine, "ab");
                arm_watchdog(pc.machine);
                EXPECT_EQ(title_screen(), 0);
                EXPECT_EQ(start_level, new_click ? 2 : 1) << "press at " << x << "," << y << " held " << frames;
                EXPECT_EQ(keys_left(), "") << "press at " << x << "," << y << " held " << frames;
            }
        }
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
    const int driver_calls = ::pc().mouse_driver_calls;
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
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls);
}

TEST(TitleScreen, TextsStandInTheirBoxes) {
    HeadlessPc pc;
    std::vector<std::uint8_t> shot;
    pc.machine.wait_frames(2);
    pc.machine.call([&] { shot = snapshot(); });
    pc.machine.key('x');
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    ASSERT_FALSE(shot.empty());

    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 10);
    std::vector<TextBox> black{text_box(100, 100, "VEKLIJA")};
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    const TextBox instructions = text_box(130, 301, "Click Here or Press 'I' for Instructions");
    const TextBox options = text_box(160, 326, "Click Here or 'O' for Game Options");
    const TextBox start = text_box(110, 351, "Click Anywhere Else or Any Other Key to Start");
    black.insert(black.end(), {instructions, options, start});
    expect_ink_only_in(shot, 0, black, "black text");
    // Each menu text ends just inside its box.
    EXPECT_LE(instructions.x + instructions.w, 510);
    EXPECT_LE(options.x + options.w, 485);
    EXPECT_LE(start.x + start.w, 550);
    EXPECT_GE(instructions.x + instructions.w, 500);
    EXPECT_GE(start.x + start.w, 540);

    // The credit and the year read upwards, in red, either side of the title panel.
    const TextBox credit = text_box(40, 100, "Veklija project", true);
    const TextBox year = text_box(600, 110, "2026", true);
    expect_ink_only_in(shot, 4, {credit, year}, "red text");
    EXPECT_LT(credit.x + credit.w, 80);
    EXPECT_GT(year.x, 590);
    EXPECT_LE(year.x + year.w, 640);
    EXPECT_LE(credit.y + credit.h, 480);
}

TEST(TitleScreen, PanelsAndTheirBevels) {
    HeadlessPc pc;
    std::vector<std::uint8_t> shot;
    pc.machine.wait_frames(2);
    pc.machine.call([&] { shot = snapshot(); });
    pc.machine.key('x');
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    ASSERT_FALSE(shot.empty());
    const auto at = [&](int x, int y) { return int(shot[y * screen_width + x]); };
    struct Panel {
        int x1, y1, x2, y2, fill;
    };
    for (const Panel& p : {Panel{80, 100, 590, 270, 5}, Panel{120, 300, 510, 324, 7}, Panel{150, 325, 485, 349, 7},
                           Panel{100, 350, 550, 374, 7}}) {
        EXPECT_EQ(at(p.x1, p.y2 - 1), 15) << p.x1 << "," << p.y1;     // light left edge
        EXPECT_EQ(at(p.x2, p.y2), 8) << p.x1 << "," << p.y1;          // dark bottom right
        EXPECT_EQ(at(p.x1 + 3, p.y2 - 4), 8) << p.x1 << "," << p.y1;  // the groove
        EXPECT_EQ(at(p.x2 - 3, p.y2 - 4), 15) << p.x1 << "," << p.y1;
        EXPECT_EQ(at(p.x1 + 5, p.y2 - 5), p.fill) << p.x1 << "," << p.y1;
    }
    // Yellow around them.
    for (auto [x, y] : {std::pair{79, 271}, {591, 99}, {99, 375}, {551, 349}, {119, 299}, {511, 324}}) {
        EXPECT_EQ(at(x, y), 14) << x << "," << y;
    }
}

class TitleScreenRepaint : public ::testing::TestWithParam<const char*> {};

// The keys open a screen, leave it, and start a game from the title again.
TEST_P(TitleScreenRepaint, AfterTheInstructionsOrTheOptions) {
    const char* keys = GetParam();
    HeadlessPc pc;
    std::vector<std::uint8_t> before, after;
    pc.machine.wait_frames(2);
    pc.machine.call([&] { before = snapshot(); });
    type(pc.machine, keys);
    pc.machine.wait_frames(4);
    pc.machine.call([&] { after = snapshot(); });
    pc.machine.key('x');
    arm_watchdog(pc.machine);
    EXPECT_EQ(title_screen(), 0);
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(before == after);
}

INSTANTIATE_TEST_SUITE_P(Keys, TitleScreenRepaint, ::testing::Values("iabc", "oq"));

namespace {

// The headless machine, counting the platform calls at which video memory
// had changed since the call before while the driver showed its pointer. On
// the PC the driver draws the pointer into video memory, so a screen that
// paints under it leaves the pointer's remains in the picture: each screen
// hides it before painting and shows it again after.
class DrawWatchingMachine : public HeadlessMachine {
public:
    using HeadlessMachine::HeadlessMachine;
    int draws_under_pointer = 0;
    int draws = 0;

    void checkpoint() override {
        HeadlessMachine::checkpoint();
        const auto& pixels = ::pc().video.pixels;
        if (!last_.empty() && !std::equal(last_.begin(), last_.end(), pixels.begin())) {
            ++draws;
            if (::pc().mouse.pointer_visible()) ++draws_under_pointer;
        }
        last_.assign(pixels.begin(), pixels.end());
    }

private:
    std::vector<std::uint8_t> last_;
};

}  // namespace

TEST(TitleScreen, TheTitleAndTheInstructionsPaintWithThePointerHidden) {
    DrawWatchingMachine machine(HeadlessPc::bounded({}));
    boot_pc(machine);
    reset_program_state();
    init_graphics();
    mouse_buttons = mouse_reset();
    ASSERT_NE(mouse_buttons, 0);
    mouse_show();
    ASSERT_TRUE(::pc().mouse.pointer_visible());
    // Title, the three instructions pages, the title again, then play.
    machine.wait_frames(3);
    type(machine, "iabcx");
    arm_watchdog(machine);
    EXPECT_EQ(title_screen(), 0);
    EXPECT_GT(machine.draws, 10);  // two titles and three pages were painted
    EXPECT_EQ(machine.draws_under_pointer, 0);
    EXPECT_TRUE(::pc().mouse.pointer_visible());  // and shown again for the player
    detach_machine();
}
