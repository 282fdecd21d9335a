/*
 * Drives the options dialog with scripted keys and mouse events and checks the three settings it
 * changes, the input it leaves behind and the pixels it paints. Each test queues its input on the
 * headless machine and then calls options_dialog(), which blocks until something in the script
 * closes it. The settings are globals, read back afterwards or from a callback while the dialog is
 * open. Text queued behind the closing key serves as a marker: it must survive unread.
 */
#include <gtest/gtest.h>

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

// The default values are the settings a test expects before any input: sound on, destroying off,
// level 1. A plain {} in an expectation therefore means that nothing changed.
struct Options {
    std::int16_t sound = 1, destroy = 0, level = 1;
    bool operator==(const Options&) const = default;
};
// The order here must follow the order of the fields in Options. All three have the same type, so
// a swap would compile.
Options options_now() { return {sound_on, destroy_falling, start_level}; }

// The tests compare these texts instead of the structs, so that a failure shows which setting
// differs.
std::string describe(const Options& o) {
    return "sound " + std::to_string(o.sound) + " destroy " + std::to_string(o.destroy) + " level " +
           std::to_string(o.level);
}

// The level indicator's pixels, as the dialog shows them.
std::vector<std::uint8_t> level_indicator_pixels() {
    // Both bounds are inclusive, giving 41 by 31 pixels: the whole box with its border. It reads
    // the live screen, so it is only meaningful from a callback while the dialog is open.
    std::vector<std::uint8_t> out;
    for (int y = 320; y <= 350; ++y)
        for (int x = 360; x <= 400; ++x) out.push_back(::pc().video.at(x, y));
    return out;
}

}  // namespace

TEST(OptionsDialog, LevelCyclesFromOneToSixAndBack) {
    HeadlessPc pc;
    std::vector<std::int16_t> levels;
    std::vector<std::vector<std::uint8_t>> shown;
    pc.machine.wait_frames(2);
    // Taken before the first L, this makes shown[0] the picture of level 1. After press i, counted
    // from 0, the loop adds shown[i + 1], so shown[6] is level 1 again.
    pc.machine.call([&] { shown.push_back(level_indicator_pixels()); });
    for (int i = 0; i < 6; ++i) {
        pc.machine.wait_frames(3);
        pc.machine.key('L');
        // The waits on both sides of the key give the dialog time to handle it and repaint before
        // the callback reads the level and the pixels.
        pc.machine.wait_frames(3);
        pc.machine.call([&] {
            levels.push_back(start_level);
            shown.push_back(level_indicator_pixels());
        });
    }
    pc.machine.wait_frames(3);
    pc.machine.key(key_esc);
    arm_watchdog(pc.machine);
    options_dialog();
    EXPECT_EQ(levels, (std::vector<std::int16_t>{2, 3, 4, 5, 6, 1}));
    // Six different digits, and level 1 looks the same after the round.
    ASSERT_EQ(shown.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = i + 1; j < 6; ++j) EXPECT_NE(shown[i], shown[j]) << "levels " << i + 1 << " and " << j + 1;
    EXPECT_EQ(shown.front(), shown.back());
}

TEST(OptionsDialog, LettersInEitherCaseChangeTheirOption) {
    struct Case {
        std::string keys;
        Options after;
    };
    // The expected values are sound, destroy and level, in that order. Sound and destroy flip, so
    // "ss" ends where it began; level steps up, so "LlL" goes from 1 to 4.
    const Case cases[] = {
        {"S", {0, 0, 1}},  {"s", {0, 0, 1}}, {"ss", {1, 0, 1}},  {"D", {1, 1, 1}},   {"d", {1, 1, 1}},
        {"dD", {1, 0, 1}}, {"l", {1, 0, 2}}, {"LlL", {1, 0, 4}}, {"sdl", {0, 1, 2}},
    };
    for (const Case& c : cases) {
        HeadlessPc pc;
        // The q is not an option letter and closes the dialog. "after" contains no input meant for
        // it and must be left whole.
        type(pc.machine, c.keys + "q");
        type(pc.machine, "after");
        arm_watchdog(pc.machine);
        options_dialog();
        EXPECT_EQ(describe(options_now()), describe(c.after)) << c.keys;
        EXPECT_EQ(keys_left(), "after") << c.keys;
    }
}

TEST(OptionsDialog, AnyOtherKeyClosesItEscIncluded) {
    for (std::uint8_t key : {key_esc, std::uint8_t{'x'}, key_enter, key_space}) {
        HeadlessPc pc;
        pc.machine.key(key);
        // If the key before it failed to close the dialog, this s would switch the sound off and
        // be missing from the leftover keys, so both checks below would fail.
        type(pc.machine, "s");
        arm_watchdog(pc.machine);
        options_dialog();
        EXPECT_EQ(describe(options_now()), describe({})) << int(key);
        EXPECT_EQ(keys_left(), "s") << int(key);
    }
}

TEST(OptionsDialog, ExtendedKeyClosesItAndLeavesItsScanCode) {
    HeadlessPc pc;
    // The zero that comes first closes the dialog as any other key would, which leaves the scan
    // code unread in the buffer.
    pc.machine.extended(scan_end);
    arm_watchdog(pc.machine);
    options_dialog();
    EXPECT_EQ(::pc().keys.codes(), (std::vector<std::uint8_t>{scan_end}));
}

TEST(OptionsDialog, IndicatorPressAreasAreStrictlyInsideTheirBoxes) {
    struct Case {
        int x, y;
        Options after;
    };
    // The cases go in pairs across each edge. For the sound box, x from 361 to 399 and y from 241
    // to 269 count, while 360, 400, 240 and 270 do nothing. A press on a border is still inside
    // the dialog, so it does not close it either.
    const Case cases[] = {
        // Sound (360, 240)-(400, 270).
        {360, 255, {1, 0, 1}},
        {361, 255, {0, 0, 1}},
        {399, 255, {0, 0, 1}},
        {400, 255, {1, 0, 1}},
        {380, 240, {1, 0, 1}},
        {380, 241, {0, 0, 1}},
        {380, 269, {0, 0, 1}},
        {380, 270, {1, 0, 1}},
        // Destroy falling blocks (360, 280)-(400, 310).
        {360, 295, {1, 0, 1}},
        {361, 295, {1, 1, 1}},
        {399, 295, {1, 1, 1}},
        {400, 295, {1, 0, 1}},
        {380, 280, {1, 0, 1}},
        {380, 281, {1, 1, 1}},
        {380, 309, {1, 1, 1}},
        {380, 310, {1, 0, 1}},
        // Level (360, 320)-(400, 350).
        {360, 335, {1, 0, 1}},
        {361, 335, {1, 0, 2}},
        {399, 335, {1, 0, 2}},
        {400, 335, {1, 0, 1}},
        {380, 320, {1, 0, 1}},
        {380, 321, {1, 0, 2}},
        {380, 349, {1, 0, 2}},
        {380, 350, {1, 0, 1}},
        // Elsewhere inside the dialog, its border pixels included.
        {200, 255, {1, 0, 1}},
        {40, 200, {1, 0, 1}},
        {610, 200, {1, 0, 1}},
        {300, 90, {1, 0, 1}},
        {300, 405, {1, 0, 1}},
        {40, 90, {1, 0, 1}},
        {610, 405, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        HeadlessPc pc;
        pc.machine.click(c.x, c.y);
        // The dialog is still open after the release: this key closes it.
        type(pc.machine, "qafter");
        arm_watchdog(pc.machine);
        options_dialog();
        EXPECT_EQ(describe(options_now()), describe(c.after)) << "press at " << c.x << "," << c.y;
        // A click that closed the dialog would leave "qafter" here, so this also proves that the
        // press was taken as one inside the window.
        EXPECT_EQ(keys_left(), "after") << "press at " << c.x << "," << c.y;
    }
}

TEST(OptionsDialog, PressOutsideClosesItOnlyAtTheRelease) {
    // The first four points lie one pixel beyond the left, right, top and bottom edges of the
    // dialog, (40, 90) to (610, 405). Naming std::pair in the first element gives the list its
    // type; the bare braces after it could not be deduced alone.
    for (auto [x, y] : {std::pair{39, 200}, {611, 200}, {300, 89}, {300, 406}, {5, 5}}) {
        HeadlessPc pc;
        pc.machine.move(x, y);
        pc.machine.press();
        pc.machine.wait_frames(20);
        pc.machine.release();
        // The dialog has this one frame to return before the s arrives. An empty key buffer
        // together with an s still to come shows that it closed at the release and did not wait
        // for the key.
        pc.machine.wait_frames(1);
        pc.machine.key('s');
        arm_watchdog(pc.machine);
        options_dialog();
        EXPECT_EQ(::pc().mouse.buttons(), 0) << x << "," << y;
        EXPECT_EQ(::pc().keys.codes(), std::vector<std::uint8_t>{}) << x << "," << y;
        EXPECT_EQ(keys_left(), "s") << x << "," << y;
        EXPECT_EQ(sound_on, 1);
    }
}

TEST(OptionsDialog, HeldPressChangesItsOptionOnceAndWaitsForTheRelease) {
    HeadlessPc pc;
    pc.machine.move(380, 335);
    pc.machine.press();
    pc.machine.wait_frames(2);
    // Keys typed while the button is held wait for the release.
    pc.machine.key('l');
    pc.machine.wait_frames(40);
    // Runs inside the dialog, 40 frames after the l was typed and with the button still down.
    // Level 2 means that the press counted once and the l has not been handled; after the release
    // the l makes it 3.
    pc.machine.call([] { EXPECT_EQ(start_level, 2); });
    pc.machine.release();
    type(pc.machine, "q");
    arm_watchdog(pc.machine);
    options_dialog();
    EXPECT_EQ(start_level, 3);
    EXPECT_EQ(keys_left(), "");
}

TEST(OptionsDialog, KeyAndPressInOnePassBothCount) {
    HeadlessPc pc;
    pc.machine.move(380, 295);
    // No frames pass between the key and the press, so the dialog finds both at once. The s turns
    // the sound off and the press at (380, 295) turns destroying on; losing either would show in
    // the result.
    pc.machine.key('s');
    pc.machine.press();
    pc.machine.wait_frames(3);
    pc.machine.release();
    type(pc.machine, "q");
    arm_watchdog(pc.machine);
    options_dialog();
    EXPECT_EQ(describe(options_now()), describe({0, 1, 1}));
}

TEST(OptionsDialog, WithoutAMouseKeysAloneDriveItAndTheDriverIsLeftAlone) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    // The counts are read before the dialog opens. The keys must still change all three options
    // while neither the pointer's hide depth nor the number of driver calls moves.
    const int depth = ::pc().mouse.hide_depth();
    const int driver_calls = ::pc().mouse_driver_calls;
    type(pc.machine, "sdlq");
    arm_watchdog(pc.machine);
    options_dialog();
    EXPECT_EQ(describe(options_now()), describe({0, 1, 2}));
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls);
}

TEST(OptionsDialog, PaintsItsPanelAndIndicatorsAndLeavesThePointerShown) {
    HeadlessPc pc;
    setfillstyle(SOLID_FILL, 14);
    bar(0, 0, 639, 479);
    pc.machine.wait_frames(2);
    std::vector<std::uint8_t> open;
    pc.machine.call([&] {
        open = snapshot();
        // A depth of 0 while the dialog waits means the pointer was shown again after painting.
        EXPECT_EQ(::pc().mouse.hide_depth(), 0);
    });
    pc.machine.key('q');
    arm_watchdog(pc.machine);
    options_dialog();
    // Stops the test if the callback never ran, since the lookups below would otherwise index an
    // empty vector.
    ASSERT_FALSE(open.empty());
    const auto at = [&](int x, int y) { return int(open[y * screen_width + x]); };
    // The title screen stays around the dialog.
    EXPECT_EQ(at(39, 89), 14);
    EXPECT_EQ(at(611, 406), 14);
    // The dialog's bevel: white top left, dark grey bottom right, grey inside.
    EXPECT_EQ(at(40, 90), 15);
    EXPECT_EQ(at(610, 405), 8);
    EXPECT_EQ(at(45, 400), 7);
    // Each indicator is a bevelled box of its own.
    for (int top : {240, 280, 320}) {
        EXPECT_EQ(at(360, top), 15) << top;
        EXPECT_EQ(at(400, top + 30), 8) << top;
        EXPECT_EQ(at(363, top + 20), 8) << top;  // the groove
        EXPECT_EQ(at(397, top + 20), 15) << top;
    }
}

TEST(OptionsDialog, TextsStandInTheirBoxes) {
    HeadlessPc pc;
    setfillstyle(SOLID_FILL, 14);
    bar(0, 0, 639, 479);
    std::vector<std::uint8_t> shot;
    pc.machine.wait_frames(2);
    pc.machine.call([&] { shot = snapshot(); });
    pc.machine.key('q');
    arm_watchdog(pc.machine);
    options_dialog();
    ASSERT_FALSE(shot.empty());
    // The boxes are measured after the dialog has closed, so the fonts are selected again here;
    // text_box depends on the current style.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
    std::vector<TextBox> boxes{text_box(230, 100, "OPTIONS")};
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    // The order matters to the loops at the end: index 0 is the title, 1 to 3 the help lines, 4 to
    // 6 the labels and 7 to 9 the values. ON, OFF and 1 are the values of an untouched dialog.
    boxes.insert(boxes.end(), {
                                  text_box(70, 150, "Click on the Indicator Box or Press the first letter"),
                                  text_box(70, 170, "of each Option to Change. Press any other key or click"),
                                  text_box(70, 190, "outside of this window when done."),
                                  text_box(70, 240, "Sound:"),
                                  text_box(70, 280, "Destroy Falling Blocks:"),
                                  text_box(70, 320, "Level to Start at:"),
                                  text_box(368, 245, "ON"),
                                  text_box(368, 285, "OFF"),
                                  text_box(375, 325, "1"),
                              });
    expect_ink_only_in(shot, 0, boxes, "options");
    // Labels end left of the indicators; values stay inside theirs.
    for (int i = 4; i <= 6; ++i) EXPECT_LT(boxes[i].x + boxes[i].w, 360) << boxes[i].text;
    for (int i = 7; i <= 9; ++i) EXPECT_LE(boxes[i].x + boxes[i].w, 400) << boxes[i].text;
}
