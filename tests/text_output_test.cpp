// Drawing text: where the strokes land, in which colour, and what stays
// untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/pc/graphics.h"
#include "tests/support/headless_pc.h"

namespace {

using Pixels = std::array<std::uint8_t, screen_width * screen_height>;

// The bounding box of whatever is drawn, and its pixel count. The edges start reversed (left past
// the screen, right at -1), so the first pixel found sets all four. With count 0 they still hold
// these starting values and say nothing about a position.
struct Ink {
    int left = screen_width;
    int top = screen_height;
    int right = -1;
    int bottom = -1;
    int count = 0;
};

// Pixels that differ from a plain background of colour 0.
Ink ink() {
    Ink k;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            if (pc().video.at(x, y) == 0) continue;
            k.left = std::min(k.left, x);
            k.right = std::max(k.right, x);
            k.top = std::min(k.top, y);
            k.bottom = std::max(k.bottom, y);
            ++k.count;
        }
    return k;
}

// Resets the pixels only: text style, scale and colour stay as last set, and several tests rely on
// that to redraw without setting them again.
void clear() { pc().video.pixels.fill(0); }

// Returns a copy of the screen, but also leaves the picture up for ink() and the style in force,
// so a textwidth() or textheight() called afterwards measures in the font just drawn.
Pixels draw(int font, int direction, int size, int x, int y, const std::string& text) {
    clear();
    settextstyle(font, direction, size);
    setcolor(15);
    outtextxy(x, y, text.c_str());
    return pc().video.pixels;
}

}  // namespace

TEST(TextOutput, DrawsInTheCurrentColourOnly) {
    // This local hides the function pc(), so test bodies write ::pc() to reach the screen, while
    // the helpers above can say pc().
    HeadlessPc pc;
    for (int colour : {1, 4, 7, 14, 15}) {
        clear();
        settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
        setcolor(colour);
        outtextxy(100, 100, "Game Over!");
        int drawn = 0;
        for (std::uint8_t p : ::pc().video.pixels) {
            if (p == 0) continue;
            EXPECT_EQ(p, colour);
            ++drawn;
        }
        // Guards the loop above, which would pass on a blank screen.
        EXPECT_GT(drawn, 200) << "colour " << colour;
    }
}

TEST(TextOutput, TheBoxTopLeftIsAtThePointAndCapitalsSitOnTheBaseline) {
    HeadlessPc pc;
    struct Case {
        int font;
        int size;
        int above_px;  // the baseline's distance from the top of the box
    };
    // Triplex 24 units above the baseline, small 7.
    for (const Case& c :
         {Case{TRIPLEX_FONT, 5, 32}, Case{TRIPLEX_FONT, 10, 96}, Case{SMALL_FONT, 6, 12}, Case{SMALL_FONT, 4, 7}}) {
        // H and E have flat tops and feet, so the ink's top and bottom show the box top and the
        // baseline. Triplex at size 5 gives 24 units * 4/3 = 32 px, so its feet belong at row 82;
        // the small font at size 6 gives 7 * 5/3, about 12 px, so row 62.
        draw(c.font, HORIZ_DIR, c.size, 100, 50, "HEH");
        const Ink k = ink();
        EXPECT_NEAR(k.top, 50, 1) << "font " << c.font << " size " << c.size;
        EXPECT_NEAR(k.bottom, 50 + c.above_px, 1) << "font " << c.font << " size " << c.size;
        EXPECT_GE(k.left, 100);
        EXPECT_LT(k.right, 100 + textwidth("HEH"));
        EXPECT_LE(k.left, 100 + textwidth("HEH") / 6);  // starts at the point, not centred
    }
}

TEST(TextOutput, DescendersStayNearTheBoxBottom) {
    HeadlessPc pc;
    draw(SMALL_FONT, HORIZ_DIR, 6, 100, 50, "gypq");
    const Ink k = ink();
    const int box_bottom = 50 + textheight("g");
    EXPECT_GT(k.bottom, 50 + 12);  // below the baseline
    EXPECT_NEAR(k.bottom, box_bottom, 2);
}

TEST(TextOutput, ATabShiftsNothing) {
    HeadlessPc pc;
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    setusercharsize(11, 8, 3, 2);
    clear();
    setcolor(15);
    // Five spaces surround the tab, as many as the second string has without it. A tab with any
    // advance would move every letter after it.
    outtextxy(70, 100, "  \t   a block that is still falling.");
    const Pixels with_tab = ::pc().video.pixels;
    clear();
    outtextxy(70, 100, "     a block that is still falling.");
    EXPECT_TRUE(with_tab == ::pc().video.pixels);
    EXPECT_EQ(textwidth("a\tb"), textwidth("ab"));
}

TEST(TextOutput, BytesWithoutGlyphsDrawNothing) {
    HeadlessPc pc;
    for (int font : {SMALL_FONT, TRIPLEX_FONT}) {
        std::string none;
        // Code 0 is left out because it would end the C string before the other bytes were
        // reached.
        for (int c = 1; c <= 31; ++c) none += static_cast<char>(c);
        none += static_cast<char>(255);
        draw(font, HORIZ_DIR, 6, 100, 100, none);
        EXPECT_EQ(ink().count, 0) << "font " << font;
    }
}

TEST(TextOutput, EveryByteFrom33To254DrawsInsideItsCell) {
    HeadlessPc pc;
    for (int font : {SMALL_FONT, TRIPLEX_FONT}) {
        for (int c = 33; c <= 254; ++c) {
            // Where char is signed, codes from 128 up become negative here, so the loop also
            // covers turning such a byte into a glyph number.
            const std::string text(1, static_cast<char>(c));
            draw(font, HORIZ_DIR, 4, 200, 200, text);
            const Ink k = ink();
            EXPECT_GT(k.count, 0) << "font " << font << " code " << c;
            // Within the advance (a pixel of slack) and near the text box.
            EXPECT_GE(k.left, 199) << "font " << font << " code " << c;
            EXPECT_LE(k.right, 200 + textwidth(text.c_str())) << "font " << font << " code " << c;
            EXPECT_GE(k.top, 200 - textheight("H") / 3) << "font " << font << " code " << c;
            EXPECT_LE(k.bottom, 200 + textheight("H") + 2) << "font " << font << " code " << c;
        }
    }
}

TEST(TextOutput, UpwardTextFillsItsBoxFromTheBottom) {
    HeadlessPc pc;
    const int x = 40;
    const int y = 100;
    draw(SMALL_FONT, VERT_DIR, 6, x, y, "L");
    const Ink one = ink();
    // For upward text the two measures swap axes: textheight spans the columns from x, textwidth
    // the rows from y.
    const int height = textheight("L");
    const int length = textwidth("L");
    // Turned a quarter left: the capital's top at the box's left edge, its
    // baseline 7 units (12 px) in, the glyph along the bottom of the box.
    EXPECT_NEAR(one.left, x, 1);
    EXPECT_NEAR(one.right, x + 12, 1);
    EXPECT_LT(one.right, x + height);
    EXPECT_GE(one.top, y);
    EXPECT_LE(one.bottom, y + length);
    // More text puts the first character further down: the box grows by
    // the added length and its first character stays at the bottom.
    const Pixels single = ::pc().video.pixels;
    draw(SMALL_FONT, VERT_DIR, 6, x, y, "L   ");
    const int shift = textwidth("   ");
    ASSERT_GT(shift, 0);
    for (int row = 0; row < screen_height; ++row)
        for (int col = 0; col < screen_width; ++col) {
            // Each pixel should be the one `shift` rows higher in the single-letter picture. Rows
            // above `shift` have no source and must be blank: with a shift of 30, row 10 would
            // come from -20.
            const int from = row - shift;
            const std::uint8_t expected = from >= 0 ? single[static_cast<std::size_t>(from * screen_width + col)] : 0;
            ASSERT_EQ(::pc().video.at(col, row), expected) << col << "," << row;
        }
    // A second character goes above the first.
    draw(SMALL_FONT, VERT_DIR, 6, x, y, "LL");
    // The second L takes the place the single one had, so the top edge stays put while the first L
    // moves down by about one advance. Half an advance is enough to tell.
    const Ink two = ink();
    EXPECT_NEAR(two.top, one.top, 1);
    EXPECT_GT(two.bottom, one.bottom + textwidth("L") / 2);
}

TEST(TextOutput, UpwardTextTurnsTheGlyphsAQuarterLeft) {
    HeadlessPc pc;
    // "-" lies along the writing direction: upward it is a vertical stroke.
    draw(TRIPLEX_FONT, VERT_DIR, 5, 200, 100, "-");
    const Ink k = ink();
    // An unturned dash would be wider than it is tall and fail this.
    EXPECT_GT(k.bottom - k.top, 3 * (k.right - k.left));
}

TEST(TextOutput, TextPartlyOrWhollyOffScreenIsClipped) {
    HeadlessPc pc;
    struct Case {
        int x;
        int y;
        bool some_visible;
    };
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    setusercharsize(11, 8, 3, 2);
    const std::string row = "Press Any Key Or Mouse Button For More. gjpqy";
    // Row 470 shows only the tops of the letters, and -100 only the later part of the text. The
    // coordinates of 2000000000 lie close to the int limit of 2147483647, so even doubling one
    // would overflow.
    for (const Case& c : {Case{60, 484, false}, Case{60, 470, true}, Case{600, 200, true}, Case{-100, 200, true},
                          Case{-100000, 200, false}, Case{100000, 200, false}, Case{60, -5000, false},
                          Case{60, 2000000000, false}, Case{-2000000000, -2000000000, false}}) {
        clear();
        setcolor(15);
        outtextxy(c.x, c.y, row.c_str());
        const Ink k = ink();
        EXPECT_EQ(k.count > 0, c.some_visible) << c.x << "," << c.y;
    }
    // Running off the right edge: nothing wraps round to the left.
    clear();
    outtextxy(600, 200, row.c_str());
    // A blank screen would pass this too, but the case at (600, 200) above has already shown that
    // ink appears. Pixels are stored row by row, so an unclipped column past the right edge would
    // turn up at the left of the next row.
    EXPECT_GE(ink().left, 600);
    // Running off the bottom: only the rows on screen.
    clear();
    outtextxy(60, 470, row.c_str());
    EXPECT_GE(ink().top, 470);
}

TEST(TextOutput, UpwardTextOffScreenIsClipped) {
    HeadlessPc pc;
    // The point is the top of the box and the text starts at its bottom, so the beginning lies
    // below the screen and only the end of the string can show.
    draw(SMALL_FONT, VERT_DIR, 6, 630, 470, "Clipped at the corner");
    const Ink k = ink();
    EXPECT_GT(k.count, 0);
    EXPECT_GE(k.left, 630);
    draw(SMALL_FONT, VERT_DIR, 6, 630, -3000, "Clipped at the corner");
    EXPECT_EQ(ink().count, 0);
}

TEST(TextOutput, ThePenMovesExactlyByTextwidth) {
    HeadlessPc pc;
    struct Case {
        int font;
        int size;
    };
    for (const Case& c : {Case{SMALL_FONT, 5}, Case{SMALL_FONT, 6}, Case{SMALL_FONT, 0}, Case{TRIPLEX_FONT, 5},
                          Case{TRIPLEX_FONT, 7}}) {
        // The user scale has to be in place before the style under test is chosen, since only size
        // 0 uses it.
        settextstyle(SMALL_FONT, HORIZ_DIR, 1);
        setusercharsize(11, 8, 3, 2);  // what size 0 picks up
        settextstyle(c.font, HORIZ_DIR, c.size);
        setcolor(15);
        clear();
        outtextxy(50, 100, "Vek Points: ");
        // Fractional scales make this strict: at 11/8 an advance of 6 units is 8.25 px, so
        // textwidth() and the pen must round alike or the second piece lands a pixel off.
        outtextxy(50 + textwidth("Vek Points: "), 100, "50 left");
        const Pixels in_two = ::pc().video.pixels;
        clear();
        outtextxy(50, 100, "Vek Points: 50 left");
        EXPECT_TRUE(in_two == ::pc().video.pixels) << "font " << c.font << " size " << c.size;
    }
}
