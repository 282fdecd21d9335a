// The two stroked fonts: registration, advance widths, sizes and scales.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc/fonts.h"
#include "platform/pc/graphics.h"
#include "platform/pc/stroke_font.h"
#include "tests/support/headless_pc.h"

namespace {

// Measures the two stroked fonts through the graphics calls: settextstyle picks font and size,
// then textwidth and textheight answer in pixels. An expected size is the glyph's font units times
// the factor of the size, rounded for each character; at size 4 the factor is 1, so the font's own
// widths can be read directly. The registration tests alter copies of the good tables and check
// what is refused. Each test makes a HeadlessPc before it calls anything else, and the text style
// stays set between calls, so it has to be chosen before measuring.
int width_of(int font, int size, const std::string& text) {
    settextstyle(font, HORIZ_DIR, size);
    return textwidth(text.c_str());
}

int char_width(int font, int code) {
    // The cast keeps the byte's bits even where char is signed. Code 0 would make an empty text,
    // so callers start at 1 or above.
    const char text[2] = {static_cast<char>(code), 0};
    settextstyle(font, HORIZ_DIR, 4);  // size 4: one pixel per font unit
    return textwidth(text);
}

}  // namespace

TEST(FontRegistration, ValidTablesRegisterAsTheirFontNumbers) {
    HeadlessPc pc;
    EXPECT_EQ(registerfarbgifont(small_font_table()), SMALL_FONT);
    EXPECT_EQ(registerfarbgifont(triplex_font_table()), TRIPLEX_FONT);
    EXPECT_EQ(graphresult(), grOk);
}

using FontTable = const void* (*)();

// The parameter is the function that gives the table, not the table, so it is called inside the
// test, after the machine is made.
class FontRegistrationDamaged : public ::testing::TestWithParam<FontTable> {};

TEST_P(FontRegistrationDamaged, TableIsRefused) {
    HeadlessPc pc;
    std::vector<std::uint8_t> damaged = damaged_copy_of_font_table(GetParam()());
    // A copy no longer than the header would hold no glyph or stroke data to damage.
    ASSERT_GT(damaged.size(), stroke_format::header_bytes);
    EXPECT_LT(registerfarbgifont(damaged.data()), 0);
    // Reading the result also clears it: the first call gives grInvalidFont and the second grOk.
    // Another graphresult() before these two would swallow the error.
    EXPECT_EQ(graphresult(), grInvalidFont);
    EXPECT_EQ(graphresult(), grOk);
}

INSTANTIATE_TEST_SUITE_P(SmallAndTriplex, FontRegistrationDamaged,
                         ::testing::Values(&small_font_table, &triplex_font_table));

TEST(FontRegistration, NoTableIsRefused) {
    HeadlessPc pc;
    EXPECT_LT(registerfarbgifont(nullptr), 0);
}

TEST(FontRegistration, ADamagedByteAnywhereIsCaught) {
    HeadlessPc pc;
    const auto* good = static_cast<const std::uint8_t*>(small_font_table());
    // The table states its whole length in the four bytes from byte 24, so a bare pointer is
    // enough to copy it.
    const std::size_t size = stroke_format::read_u32(good + 24);
    // magic, version, font number, codes, metrics, subunits, counts, size,
    // checksum, the glyph directory, the stroke data, the last byte.
    for (std::size_t offset :
         {std::size_t{0}, std::size_t{8}, std::size_t{10}, std::size_t{12}, std::size_t{14}, std::size_t{16},
          std::size_t{18}, std::size_t{20}, std::size_t{24}, std::size_t{29}, std::size_t{40}, size / 2, size - 1}) {
        std::vector<std::uint8_t> copy(good, good + size);
        // Flipping a bit changes the byte whatever it held, and the fresh copy each time keeps it
        // to one damaged byte.
        copy[offset] ^= 0x01;
        EXPECT_EQ(registerfarbgifont(copy.data()), grInvalidFont) << "byte " << offset;
    }
}

TEST(FontRegistration, ARefusedTableLeavesTheRegisteredFontInUse) {
    HeadlessPc pc;
    const std::vector<std::uint8_t> damaged = damaged_copy_of_font_table(triplex_font_table());
    ASSERT_LT(registerfarbgifont(damaged.data()), 0);
    // 32 is the good font's "m" at size 4. A table has to be checked before it takes the old one's
    // place, or this width could be lost.
    EXPECT_EQ(width_of(TRIPLEX_FONT, 4, "m"), 32);
}

TEST(SmallFont, AdvanceWidthsInFontUnits) {
    HeadlessPc pc;
    // The characters 5 units wide. One named neither here nor in the chain below is expected to be
    // 6.
    const std::string five = "\"():;>I[]filt";
    for (int c = 32; c <= 126; ++c) {
        int expected = 6;
        if (c == '!') expected = 2;
        else if (c == '|') expected = 3;
        else if (c == '\'' || c == '.') expected = 4;
        else if (c == '%') expected = 7;
        else if (five.find(static_cast<char>(c)) != std::string::npos) expected = 5;
        EXPECT_EQ(char_width(SMALL_FONT, c), expected) << "code " << c << " '" << static_cast<char>(c) << "'";
    }
}

TEST(TriplexFont, AdvanceWidthsInFontUnits) {
    HeadlessPc pc;
    EXPECT_EQ(char_width(TRIPLEX_FONT, '|'), 4);
    EXPECT_EQ(char_width(TRIPLEX_FONT, 'm'), 32);
    // With one width for all digits, numbers with equally many digits take the same room.
    for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(char_width(TRIPLEX_FONT, d), 21) << d;
    int sum = 0;
    int narrowest = 1000;
    int widest = 0;
    for (int c = 32; c <= 126; ++c) {
        const int w = char_width(TRIPLEX_FONT, c);
        sum += w;
        narrowest = std::min(narrowest, w);
        widest = std::max(widest, w);
    }
    EXPECT_EQ(narrowest, 4);
    EXPECT_EQ(widest, 32);
    // 95 characters, from 32 to 126: the sum has to lie between 1520 and 1710, an average of 16 to
    // 18.
    EXPECT_NEAR(sum / 95.0, 17.0, 1.0);
    // "J" comes with no width in the Hershey data.
    EXPECT_GE(char_width(TRIPLEX_FONT, 'J'), 12);
}

TEST(FontLayout, TextsEndWhereTheirBoxesExpectThem) {
    HeadlessPc pc;
    struct Case {
        int font;
        int size;
        const char* text;
        // The left edge in pixels. The bounds after it are for x plus the text's width, both
        // included: "Paused!" from 210 must be 226 to 229 pixels wide.
        int x;
        int min_end;
        int max_end;
    };
    const Case cases[] = {
        {TRIPLEX_FONT, 7, "Paused!", 210, 436, 439},
        {TRIPLEX_FONT, 5, "Game Over!", 210, 436, 439},
        {SMALL_FONT, 6, "Click Here or Press 'I' for Instructions", 130, 506, 510},
        {SMALL_FONT, 6, "Click Here or 'O' for Game Options", 160, 481, 485},
        {SMALL_FONT, 6, "Click Anywhere Else or Any Other Key to Start", 110, 546, 550},
    };
    for (const Case& c : cases) {
        const int end = c.x + width_of(c.font, c.size, c.text);
        EXPECT_GE(end, c.min_end) << c.text;
        EXPECT_LE(end, c.max_end) << c.text;
    }
}

TEST(FontSizes, EachSizeScalesTheFontUnits) {
    HeadlessPc pc;
    struct Case {
        int size;
        int small_height;    // 9 units
        int small_width;     // "W", 6 units
        int triplex_height;  // 31 units
        int triplex_width;   // "m", 32 units
    };
    // The row for size 5 fits a factor of 4/3: 9 gives 12, 6 gives 8, 31 gives 41.33 and so 41, 32
    // gives 42.67 and so 43. Sizes above 10 measure as size 10 does, four times the units: 9 gives
    // 36 and 31 gives 124.
    const Case cases[] = {
        {1, 5, 4, 19, 19},   {2, 6, 4, 21, 21},      {3, 7, 5, 23, 24},      {4, 9, 6, 31, 32},
        {5, 12, 8, 41, 43},  {6, 15, 10, 52, 53},    {7, 18, 12, 62, 64},    {8, 23, 15, 78, 80},
        {9, 27, 18, 93, 96}, {10, 36, 24, 124, 128}, {11, 36, 24, 124, 128}, {40, 36, 24, 124, 128},
    };
    for (const Case& c : cases) {
        settextstyle(SMALL_FONT, HORIZ_DIR, c.size);
        EXPECT_EQ(textheight("W"), c.small_height) << "size " << c.size;
        EXPECT_EQ(textwidth("W"), c.small_width) << "size " << c.size;
        settextstyle(TRIPLEX_FONT, HORIZ_DIR, c.size);
        EXPECT_EQ(textheight("m"), c.triplex_height) << "size " << c.size;
        EXPECT_EQ(textwidth("m"), c.triplex_width) << "size " << c.size;
    }
}

TEST(FontSizes, ScaledWidthIsTheSumOfEachCharactersRoundedWidth) {
    HeadlessPc pc;
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);  // 5/3: "i" 5 -> 8.33 -> 8, "W" 6 -> 10
    EXPECT_EQ(textwidth("i"), 8);
    // Three widths of 8. Rounding only the total would give 15 * 5/3 = 25.
    EXPECT_EQ(textwidth("iii"), 24);
    // 8 + 10 + 8. Rounding only the total, 17 * 5/3 = 28.33, would give 28.
    EXPECT_EQ(textwidth("iWi"), 26);
}

TEST(UserCharSize, ScalesAcrossAndUpUntilTheNextStyle) {
    HeadlessPc pc;
    settextstyle(SMALL_FONT, HORIZ_DIR, 1);
    // The first pair is the factor across, 11/8, and the second the factor up, 3/2. It acts at
    // once, although the style set before it was size 1.
    setusercharsize(11, 8, 3, 2);
    EXPECT_EQ(textheight("A"), 14);  // 9 * 3/2 = 13.5
    EXPECT_EQ(textwidth("A"), 8);    // 6 * 11/8 = 8.25
    // Four rounded widths of 8; the total rounded once would be 24 * 11/8 = 33.
    EXPECT_EQ(textwidth("AAAA"), 32);
    EXPECT_EQ(textwidth("i"), 7);  // 5 * 11/8 = 6.875
    // A size other than 0 puts the user size aside without forgetting it: 9 * 5/3 = 15 up and 6 *
    // 5/3 = 10 across.
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    EXPECT_EQ(textheight("A"), 15);
    EXPECT_EQ(textwidth("A"), 10);
    // Size 0 asks for the user size again.
    settextstyle(SMALL_FONT, HORIZ_DIR, 0);
    EXPECT_EQ(textheight("A"), 14);
    EXPECT_EQ(textwidth("A"), 8);
}

TEST(FontCoverage, BytesFrom127To254HaveWidthOthersNone) {
    HeadlessPc pc;
    for (int font : {SMALL_FONT, TRIPLEX_FONT}) {
        for (int c = 127; c <= 254; ++c) EXPECT_GT(char_width(font, c), 0) << "font " << font << " code " << c;
        // Starts at 1 because code 0 ends the text and would measure 0 in any font.
        for (int c = 1; c <= 31; ++c) EXPECT_EQ(char_width(font, c), 0) << "font " << font << " code " << c;
        EXPECT_EQ(char_width(font, 255), 0) << "font " << font;
    }
}

namespace {

// A copy of a font table with one glyph's directory entry changed and the
// checksum made right again: only the entry's own check can refuse it.
std::vector<std::uint8_t> with_glyph_entry(const void* table, std::size_t glyph, std::uint32_t start,
                                           std::uint16_t count) {
    using namespace stroke_format;
    const auto* good = static_cast<const std::uint8_t*>(table);
    std::vector<std::uint8_t> copy(good, good + read_u32(good + 24));
    // The entries follow the header directly, one after another. glyph must be below the table's
    // glyph count, or this would write into the stroke data.
    std::uint8_t* e = copy.data() + header_bytes + glyph * glyph_entry_bytes;
    // Lowest byte first, whatever the machine's own order: a start of 0x0102 is stored as 02 01 00
    // 00. The count follows in bytes 4 and 5 in the same order.
    for (int i = 0; i < 4; ++i) e[i] = static_cast<std::uint8_t>(start >> (8 * i));
    e[4] = static_cast<std::uint8_t>(count & 0xFF);
    e[5] = static_cast<std::uint8_t>(count >> 8);
    // Has to come after the entry is written. With the old sum the copy would be refused for its
    // checksum, and the entry's own check would not be what the test shows.
    const std::uint32_t sum = checksum(copy.data(), copy.size());
    for (int i = 0; i < 4; ++i) copy[checksum_offset + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    return copy;
}

}  // namespace

TEST(FontRegistration, AGlyphReachingPastThePointsIsRefusedEvenWithTheRightChecksum) {
    HeadlessPc pc;
    for (FontTable table : {&small_font_table, &triplex_font_table}) {
        const auto* good = static_cast<const std::uint8_t*>(table());
        // The number of points is read from byte 20 and the number of glyphs from byte 18.
        const std::uint32_t points = stroke_format::read_u32(good + 20);
        const std::size_t last_glyph = stroke_format::read_u16(good + 18) - 1u;
        struct Case {
            const char* what;
            std::uint32_t start;
            std::uint16_t count;
            // Whether the table must be accepted. The accepted rows also prove that the checksum
            // was made right, since with a wrong one all rows would be refused.
            bool sound;
        };
        // The rule is that start plus count may reach the number of points but not pass it, so a
        // start at the very end is good only with no points. In the last row 0xFFFFFFF0 + 0x20
        // wraps round to 0x10 in 32 bits, which a check adding in that width would take for a
        // small end.
        const Case cases[] = {
            {"the last point alone", points - 1, 1, true},
            {"no points, at the end", points, 0, true},
            {"one point past the end", points - 1, 2, false},
            {"starting past the end", points + 1, 0, false},
            {"starting past the end with a point", points + 1, 1, false},
            {"starting far past the end", 0xFFFFFFF0u, 0x20, false},
        };
        for (const Case& c : cases) {
            const std::vector<std::uint8_t> copy = with_glyph_entry(good, last_glyph, c.start, c.count);
            EXPECT_EQ(StrokeFont::from_table(copy.data()).valid(), c.sound) << c.what;
        }
    }
}

TEST(FontRegistration, TheDamagedCopyDiffersInOneStrokeByteOnly) {
    HeadlessPc pc;
    using namespace stroke_format;
    for (FontTable table : {&small_font_table, &triplex_font_table}) {
        const auto* good = static_cast<const std::uint8_t*>(table());
        const std::size_t size = read_u32(good + 24);
        // The stroke data begins after the header and one directory entry for each glyph.
        const std::size_t strokes_from = header_bytes + read_u16(good + 18) * glyph_entry_bytes;
        const std::vector<std::uint8_t> damaged = damaged_copy_of_font_table(good);
        // The loop below reads both tables up to size, so a shorter copy has to stop the test
        // here.
        ASSERT_EQ(damaged.size(), size);
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < size; ++i)
            if (damaged[i] != good[i]) changed.push_back(i);
        // Also guards changed[0] below, which an empty list does not have.
        ASSERT_EQ(changed.size(), 1u);
        EXPECT_GE(changed[0], strokes_from);  // header and glyph directory intact
        EXPECT_LT(changed[0], size);
    }
}

TEST(UserCharSize, AZeroOrNegativeFactorIsIgnored) {
    HeadlessPc pc;
    settextstyle(SMALL_FONT, HORIZ_DIR, 0);
    setusercharsize(11, 8, 3, 2);  // "A": 6 * 11/8 = 8.25 across, 9 * 3/2 = 13.5 up
    // Puts a zero and then a negative number in each of the four places, and zeros in all at once.
    // The other factors are 1, so a call taken even in part would show: 6 across instead of 8, or
    // 9 up instead of 14.
    const int bad[][4] = {{0, 1, 1, 1},  {1, 0, 1, 1},  {1, 1, 0, 1},  {1, 1, 1, 0}, {-2, 1, 1, 1},
                          {1, -2, 1, 1}, {1, 1, -2, 1}, {1, 1, 1, -2}, {0, 0, 0, 0}};
    for (const auto& f : bad) {
        setusercharsize(f[0], f[1], f[2], f[3]);
        EXPECT_EQ(textwidth("A"), 8) << f[0] << "/" << f[1] << " " << f[2] << "/" << f[3];
        EXPECT_EQ(textheight("A"), 14) << f[0] << "/" << f[1] << " " << f[2] << "/" << f[3];
        settextstyle(SMALL_FONT, HORIZ_DIR, 0);  // and the user size kept is still the last good one
        EXPECT_EQ(textheight("A"), 14) << f[0] << "/" << f[1] << " " << f[2] << "/" << f[3];
    }
}
