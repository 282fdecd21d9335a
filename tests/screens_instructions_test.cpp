/*
 * Checks the three instruction pages twice over: first as tables of fixed-size text slots, then as
 * a running screen. The screen tests queue keys, clicks, waits and callbacks on the headless
 * machine first and call show_instructions() last, because that call returns only when the pages
 * have been left. What is still unread afterwards tells how many keys the pages took. Callbacks
 * queued between the inputs copy the screen while a page is up, and the copies are examined once
 * the call is over.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "screens/instructions_text.h"
#include "screens/screens.h"
#include "support/headless_pc.h"
#include "support/screen_script.h"

using namespace screen_script;

namespace {

// Rows is deduced from the array reference, so tables of different lengths can be passed without a
// count. The conversion to std::string stops at the first zero byte, so the slot's padding takes
// no part in the comparisons.
template <int Rows>
std::string row(const char (&table)[Rows][instruction_row_bytes], int i) {
    return table[i];
}

// Every slot holds a text of at most 69 characters, zeros after it.
template <int Rows>
void expect_zero_padded(const char (&table)[Rows][instruction_row_bytes], const char* name) {
    for (int i = 0; i < Rows; ++i) {
        // strnlen stops at the slot's end. A slot without a zero gives length ==
        // instruction_row_bytes, which fails the next check, and the padding loop then has nothing
        // to visit.
        const std::size_t length = strnlen(table[i], instruction_row_bytes);
        EXPECT_LT(length, std::size_t{instruction_row_bytes}) << name << " row " << i;
        for (int b = static_cast<int>(length); b < instruction_row_bytes; ++b) {
            EXPECT_EQ(table[i][b], 0) << name << " row " << i << " byte " << b;
        }
    }
}

}  // namespace

TEST(InstructionsText, RowsSitInZeroPaddedSlots) {
    expect_zero_padded(instructions_page1, "page 1");
    expect_zero_padded(instructions_page2, "page 2");
    expect_zero_padded(instructions_page3, "page 3");
}

TEST(InstructionsText, IndentsAndEmptyRowsStandWhereTheyShould) {
    const std::string more = "Press Any Key Or Mouse Button For More.";
    EXPECT_EQ(row(instructions_page1, 0), "Veklija is a deceptively simple arcade game requiring quick");
    EXPECT_EQ(row(instructions_page1, 18), "Points for each line you make.");
    EXPECT_EQ(row(instructions_page1, 19), "");
    EXPECT_EQ(row(instructions_page1, 20), std::string(15, ' ') + more);
    EXPECT_EQ(row(instructions_page2, 1), "     Press ESC to exit to DOS");
    EXPECT_EQ(row(instructions_page2, 17), "     Destroy Falling Blocks: Normally you cannot destroy");
    // This row is indented by two spaces, a tab and three spaces. The tab is part of the expected
    // text; the last test of the file measures what it does to the drawn row.
    EXPECT_EQ(row(instructions_page2, 18), "  \t   a block that is still falling. Change this and you can.");
    EXPECT_EQ(row(instructions_page2, 22), std::string(15, ' ') + more);
    EXPECT_EQ(row(instructions_page2, 23), "");
    EXPECT_EQ(row(instructions_page3, 4), "press TAB. However, the game will still pause and unpause as usual.");
    EXPECT_EQ(row(instructions_page3, 5), "");
    // What the program keeps: its settings, and the recordings and pictures asked for.
    EXPECT_EQ(row(instructions_page3, 15), "Veklija saves its settings and what you ask it to; it sends nothing.");
    EXPECT_EQ(row(instructions_page3, 27), std::string(18, ' ') + "Press Any Key Or Mouse Button");
    EXPECT_EQ(row(instructions_page3, 28), "");
    EXPECT_EQ(row(instructions_page3, 29), "");
}

TEST(InstructionsText, NoticeAndContactBlockKeepTheirLayout) {
    // Rows 19 and 24 are blank separators, rows 20 to 23 are the indented block, and the remaining
    // rows are either empty or start at the left edge.
    for (int i = 6; i <= 26; ++i) {
        const std::string text = row(instructions_page3, i);
        if (i == 19 || i == 24) {
            EXPECT_EQ(text, "") << "row " << i;
        } else if (i >= 20 && i <= 23) {
            // Together the two checks demand an indent of exactly 22: columns 0 to 21 are spaces
            // and column 22 is not.
            EXPECT_EQ(text.substr(0, 22), std::string(22, ' ')) << "row " << i;
            EXPECT_NE(text[22], ' ') << "row " << i;
        } else if (!text.empty()) {
            EXPECT_NE(text[0], ' ') << "row " << i;
        }
    }
    // The notice starts and ends with text and the block closes with two rows.
    for (int i : {6, 18, 25, 26}) EXPECT_NE(row(instructions_page3, i), "") << "row " << i;
}

TEST(Instructions, ThreePagesEachLeftByOneKeyEscIncluded) {
    for (std::uint8_t key : {std::uint8_t{'a'}, key_esc, key_enter}) {
        HeadlessPc pc;
        for (int page = 0; page < 3; ++page) {
            pc.machine.wait_frames(4);
            pc.machine.key(key);
        }
        // The marker shows that exactly three keys were taken. A page that took an extra key would
        // swallow the z, and a key that left more than one page would leave copies of itself in
        // front of it.
        type(pc.machine, "z");
        arm_watchdog(pc.machine);
        show_instructions();
        EXPECT_EQ(keys_left(), "z") << int(key);
    }
}

// An extended key arrives as two codes, a zero and then the scan code, and a page takes one code.
// The zero leaves page 1, the scan code page 2 and 'a' page 3, so 'b' remains.
TEST(Instructions, AnExtendedKeyLeavesTwoPages) {
    HeadlessPc pc;
    pc.machine.extended(scan_down);  // pages 1 and 2
    type(pc.machine, "ab");          // page 3, then left over
    arm_watchdog(pc.machine);
    show_instructions();
    EXPECT_EQ(keys_left(), "b");
}

TEST(Instructions, AnExtendedKeyOnTheLastPageLeavesItsScanCode) {
    HeadlessPc pc;
    type(pc.machine, "ab");
    pc.machine.wait_frames(4);
    pc.machine.extended(scan_left);
    arm_watchdog(pc.machine);
    show_instructions();
    // Here the zero left page 3 and the scan code stayed in the buffer, so the raw codes are
    // compared. The leading :: is needed because the local variable pc hides the function of that
    // name.
    EXPECT_EQ(::pc().keys.codes(), (std::vector<std::uint8_t>{scan_left}));
}

TEST(Instructions, AClickLeavesAPageAndAHeldButtonEndsItAtTheRelease) {
    HeadlessPc pc;
    pc.machine.move(300, 200);
    pc.machine.press();
    // The button stays down for 30 frames on page 1 and must count once. The release ends page 1,
    // the click ends page 2 and 'a' ends page 3. If the hold turned further pages, 'a' would be
    // left over as well.
    pc.machine.wait_frames(30);
    pc.machine.release();
    pc.machine.wait_frames(4);
    pc.machine.click(100, 100);
    type(pc.machine, "ab");
    arm_watchdog(pc.machine);
    show_instructions();
    EXPECT_EQ(keys_left(), "b");
}

TEST(Instructions, WithoutAMouseKeysAloneLeaveThePagesAndTheDriverIsLeftAlone) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    // Both readings are taken before the screen runs, so the checks below compare against the
    // state this setup starts with rather than a fixed number.
    const int depth = ::pc().mouse.hide_depth();
    const int driver_calls = ::pc().mouse_driver_calls;
    type(pc.machine, "abc");
    arm_watchdog(pc.machine);
    show_instructions();
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls);
    EXPECT_EQ(keys_left(), "");
}

TEST(Instructions, EachPageStandsOnItsPanelOverTheTitleScreen) {
    HeadlessPc pc;
    // Colour 14 covers the whole screen beforehand, so a pixel that still reads 14 is one the page
    // did not paint.
    setfillstyle(SOLID_FILL, 14);
    bar(0, 0, 639, 479);
    std::vector<std::vector<std::uint8_t>> pages;
    std::vector<int> depths;
    for (char key : std::string("abc")) {
        pc.machine.wait_frames(3);
        // The callback runs three frames into the page and before the key that leaves it, so it
        // sees a finished page. It stores into locals by reference, which works because
        // show_instructions() returns before they go out of scope.
        pc.machine.call([&] {
            pages.push_back(snapshot());
            depths.push_back(::pc().mouse.hide_depth());
        });
        pc.machine.key(static_cast<std::uint8_t>(key));
    }
    arm_watchdog(pc.machine);
    show_instructions();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(depths, (std::vector<int>{0, 0, 0}));
    struct Panel {
        int top, bottom;
    };
    // Page 3 has a taller panel than the other two; the left and right edges, 40 and 610, are
    // shared. The probes below test the pixel just outside each side and then the edge itself.
    const Panel panels[] = {{30, 465}, {30, 465}, {10, 475}};
    for (int p = 0; p < 3; ++p) {
        // A snapshot holds the screen row by row, so (x, y) is at y * screen_width + x. The cast
        // to int makes a failure print a number instead of a character.
        const auto at = [&](int x, int y) { return int(pages[p][y * screen_width + x]); };
        const Panel& panel = panels[p];
        EXPECT_EQ(at(39, panel.top), 14) << "page " << p + 1;
        EXPECT_EQ(at(611, panel.bottom), 14) << "page " << p + 1;
        EXPECT_EQ(at(300, panel.top - 1), 14) << "page " << p + 1;
        EXPECT_EQ(at(300, panel.bottom + 1), 14) << "page " << p + 1;
        EXPECT_EQ(at(40, panel.top), 15) << "page " << p + 1;
        EXPECT_EQ(at(610, panel.bottom), 8) << "page " << p + 1;
        EXPECT_EQ(at(43, panel.bottom - 5), 8) << "page " << p + 1;    // groove, left
        EXPECT_EQ(at(607, panel.bottom - 5), 15) << "page " << p + 1;  // groove, right
        EXPECT_EQ(at(45, panel.bottom - 5), 7) << "page " << p + 1;
    }
}

TEST(Instructions, RowsStandWhereTheyShouldInTheScaledSmallFont) {
    HeadlessPc pc;
    setfillstyle(SOLID_FILL, 14);
    bar(0, 0, 639, 479);
    std::vector<std::vector<std::uint8_t>> pages;
    for (char key : std::string("abc")) {
        pc.machine.wait_frames(3);
        pc.machine.call([&] { pages.push_back(snapshot()); });
        pc.machine.key(static_cast<std::uint8_t>(key));
    }
    arm_watchdog(pc.machine);
    show_instructions();
    ASSERT_EQ(pages.size(), 3u);

    // text_box measures with the font in force, so each style has to be set before the boxes that
    // use it: the large font for the title, then the small one at 11/8 width and 3/2 height for
    // the rows.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
    std::vector<TextBox> page1{text_box(190, 40, "INSTRUCTIONS")};
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    setusercharsize(11, 8, 3, 2);
    // The rows are 13 or 14 pixels tall and 17 apart on pages 1 and 2.
    EXPECT_GE(textheight("A"), 13);
    EXPECT_LE(textheight("A"), 14);
    std::vector<TextBox> page2, page3;
    for (int i = 0; i < instructions_page1_rows; ++i) page1.push_back(text_box(70, 90 + 17 * i, instructions_page1[i]));
    for (int i = 0; i < instructions_page2_rows; ++i) page2.push_back(text_box(70, 40 + 17 * i, instructions_page2[i]));
    // Page 3 uses a step of 16 and starts higher to fit its longer text. Row 27 starts at 20 + 16
    // * 27 = 452, so even at 14 pixels tall it ends above the panel's bottom at 475.
    for (int i = 0; i < instructions_page3_rows; ++i) page3.push_back(text_box(60, 20 + 16 * i, instructions_page3[i]));
    expect_ink_only_in(pages[0], 0, page1, "page 1");
    expect_ink_only_in(pages[1], 0, page2, "page 2");
    expect_ink_only_in(pages[2], 0, page3, "page 3");

    // Every row fits inside its panel's groove.
    for (const auto* boxes : {&page1, &page2, &page3}) {
        // 607 is the column of the groove's right line, probed in the panel test above.
        for (const TextBox& t : *boxes) EXPECT_LE(t.x + t.w, 607) << t.text;
    }
    // The tab of page 2's row 18 takes no width: its text lines up with row 17's.
    const auto first_ink_x = [&](int y0) {
        // Columns are the outer loop, so the first hit is the leftmost ink pixel in the 14-pixel
        // band, whichever line it is on. The result is -1 when the band holds no ink.
        for (int x = 40; x < 640; ++x)
            for (int y = y0; y < y0 + 14; ++y)
                if (pages[1][y * screen_width + x] == 0) return x;
        return -1;
    };
    EXPECT_EQ(textwidth("  \t   a"), textwidth("     a"));
    // Row 18 begins with 'a' and row 17 with 'D'. Their strokes need not start at the same pixel
    // of the character cell, hence the tolerance of 2.
    EXPECT_NEAR(first_ink_x(40 + 17 * 18), first_ink_x(40 + 17 * 17), 2);
}
