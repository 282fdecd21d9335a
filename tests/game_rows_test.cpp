// Completed rows: the wipe, the drop, the score, the gauge refill and the
// level-ups with their backdrop and jingle.

#include <gtest/gtest.h>

#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

using Well = std::vector<std::string>;

const std::string empty_row = "......";

// Puts empty rows on top until there are twelve: three rows given become rows 9 to 11. There must
// be no more than twelve, because the subtraction is unsigned and would wrap to a huge count.
Well well_with_bottom(std::vector<std::string> bottom) {
    Well w(12 - bottom.size(), empty_row);
    w.insert(w.end(), bottom.begin(), bottom.end());
    return w;
}

// The tests build a well, call check_rows and look at what it changed. It handles whatever is
// complete at that moment, so a row has to be in place before the call.
class GameRows : public ::testing::Test {
protected:
    HeadlessPc pc;
    void SetUp() override {
        new_game();
        // Silence is the default for these tests; the one that listens to the tones switches the
        // sound on again.
        sound_on = 0;
    }
    // Six resting blocks of one colour, the simplest row that counts as complete. The wipe removes
    // them, so tests call this again before each check.
    void complete_bottom_row() {
        for (int c = 0; c < 6; ++c) game_place(c, 11, 13);
    }
};

struct CompletionCase {
    const char* what;
    Well before, after;
    int score;
};
// GoogleTest prints the case's description through this when a case fails.
std::ostream& operator<<(std::ostream& out, const CompletionCase& c) { return out << c.what; }

class GameRowsCompletion : public GameRows, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(GameRowsCompletion, WipesWhatIsCompleteAndDrawsTheWellAsItIs) {
    const CompletionCase& c = GetParam();
    game_fill_well(c.before);
    // Ten points leave the level alone, so only the wipe and the drop are at work in these cases.
    score = 0;
    vek_points = 50;
    check_rows();
    EXPECT_EQ(game_well_rows(), c.after);
    EXPECT_EQ(score, c.score);
    for (int col = 0; col < 6; ++col)
        for (int r = 0; r < 12; ++r) {
            // Compares each cell on screen with the board after the drop, so a block moved in
            // memory but not repainted is caught.
            const int colour = board[col][r];
            ASSERT_EQ(game_count_colour(cell_x(col), cell_y(r), cell_x(col) + 36, cell_y(r) + 36, colour), 37 * 37)
                << "cell " << col << "," << r;
        }
}

// A row goes only if its six blocks are at rest and share one colour. Each row gives 10 points and
// lowers what stands above it by one: with rows 10 and 11 complete, the Y and M of row 9 end up in
// row 11.
INSTANTIATE_TEST_SUITE_P(
    WhichRowsComplete, GameRowsCompletion,
    ::testing::Values(CompletionCase{"one block still falling", well_with_bottom({"MMmMMM", "YWYWYW"}),
                                     well_with_bottom({"MMmMMM", "YWYWYW"}), 0},
                      CompletionCase{"two colours", well_with_bottom({"MMMYMM"}), well_with_bottom({"MMMYMM"}), 0},
                      CompletionCase{"column 0 empty", well_with_bottom({".YYYYY"}), well_with_bottom({".YYYYY"}), 0},
                      CompletionCase{"the bottom row, five blocks stacked on column 3",
                                     well_with_bottom({"...Y..", "...M..", "...W..", "...Y..", "...M..", "WWWWWW"}),
                                     well_with_bottom({"...Y..", "...M..", "...W..", "...Y..", "...M.."}), 10},
                      CompletionCase{"two complete rows in one pass", well_with_bottom({"Y.M...", "MMMMMM", "WWWWWW"}),
                                     well_with_bottom({"Y.M..."}), 20},
                      CompletionCase{"a row in the middle; blocks beneath stay",
                                     well_with_bottom({"..Y...", "YYYYYY", "MWMWMW"}),
                                     well_with_bottom({"..Y...", "MWMWMW"}), 10}));

TEST_F(GameRows, AFallingBlockHoldsTheRowUntilItLands) {
    game_fill_well(well_with_bottom({".....y", "....Y.", "YYYYY."}));
    // A known start for the clock: the y at row 9 needs two steps of 40 ticks to reach row 11, and
    // only the second step, with the count at 3, brings a newcomer.
    fall_timer = 0;
    step_count = 1;
    std::vector<std::int32_t> scores;
    for (int tick = 0; tick < 80; ++tick) {
        // The check comes before the fall step in each tick, so a row completed by the last step
        // is not seen until the next check.
        check_rows();
        fall_step();
        scores.push_back(score);
    }
    // Landed at the 80th tick's fall step; found by the next check.
    EXPECT_EQ(scores[78], 0);
    check_rows();
    EXPECT_EQ(score, 10);
    Well expected = well_with_bottom({"....Y."});
    // The newcomer's colour is random, so the expected row is adjusted to the block that is there.
    // It is still falling and stays at row 0 while the blocks below drop.
    expected[0] = ".....m";  // the newcomer of the second fall step
    if (board[5][0] == 14) expected[0] = ".....y";
    if (board[5][0] == 15) expected[0] = ".....w";
    EXPECT_EQ(game_well_rows(), expected);
}

TEST_F(GameRows, TheCursorFrameSurvivesTheWipe) {
    cursor_col = 2;
    cursor_row = 11;
    redraw_cursor();
    complete_bottom_row();
    check_rows();
    const int x = cell_x(2), y = cell_y(11);
    EXPECT_EQ(game_count_colour(x - 1, y - 1, x + 37, y + 37, 15), 4 * 38);
    // Blacked out but for the two sides of the frame.
    EXPECT_EQ(game_count_colour(203, y, 436, y + 36, 0), 234 * 37 - 2 * 37) << "row blacked out";
    EXPECT_EQ(::pc().mouse.hide_depth(), 0);
}

TEST_F(GameRows, RefillGivesUpToVekPerRowAndNeverPastTheCapacity) {
    struct Case {
        int before, per_row, after;
    };
    // 95 + 11 would be 106 and stops at 100, and a full gauge stays full. The other two cases get
    // the whole refill, one of them from an empty gauge.
    const Case cases[] = {{95, 11, 100}, {20, 11, 31}, {0, 5, 5}, {100, 11, 100}};
    for (const Case& c : cases) {
        vek_points = static_cast<std::int16_t>(c.before);
        vek_per_row = static_cast<std::int16_t>(c.per_row);
        // The gauge is repainted to match the amount set by hand, so that the count below measures
        // what the refill adds.
        for (int slot = 0; slot < 100; ++slot) {
            setfillstyle(SOLID_FILL, slot >= 100 - c.before ? 1 : 7);
            draw_gauge_slot(slot);
        }
        // Keeps the row's 10 points clear of the next level, which would change vek_per_row.
        score = 0;
        complete_bottom_row();
        check_rows();
        EXPECT_EQ(vek_points, c.after);
        EXPECT_EQ(game_count_colour(508, 70, 558, 469, 1), c.after * 51 * 3) << "from " << c.before;
        if (c.after > 0) {
            // The topmost mark must be complete: 31 points reach up to slot 69, at y = 70 + 4 * 69
            // = 346.
            const int top = 70 + 4 * (100 - c.after);
            EXPECT_EQ(game_count_colour(508, top, 558, top + 2, 1), 51 * 3);
        }
    }
}

TEST_F(GameRows, LevelsRiseEveryTenRows) {
    struct Level {
        int level, entry6, fall_delay, vek_per_row;
    };
    // The delay stops at 10 and the refill at 5, both reached at level 7, while the palette entry
    // returns to 12 there after six levels.
    const Level table[] = {{1, 12, 40, 11}, {2, 13, 35, 10}, {3, 14, 30, 9}, {4, 9, 25, 8},
                           {5, 10, 20, 7},  {6, 11, 15, 6},  {7, 12, 10, 5}, {8, 13, 10, 5}};
    for (int rows = 0; rows <= 70; ++rows) {
        if (rows > 0) {
            complete_bottom_row();
            check_rows();
        }
        ASSERT_EQ(score, rows * 10);
        // Ten rows are 100 points and one level. Row 70 uses the last entry of the table, so the
        // loop cannot run further.
        const Level& l = table[rows / 10];
        ASSERT_EQ(level, l.level) << rows << " rows";
        EXPECT_EQ(::pc().video.palette[6], l.entry6) << "level " << l.level;
        EXPECT_EQ(fall_delay, l.fall_delay) << "level " << l.level;
        EXPECT_EQ(vek_per_row, l.vek_per_row) << "level " << l.level;
    }
    // The backdrop cycles on with period six.
    for (int rows = 0; rows < 60; ++rows) {
        complete_bottom_row();
        check_rows();
    }
    // 130 rows in all make 1300 points, hence level 14. The palette entry is the same as at levels
    // 2 and 8.
    EXPECT_EQ(level, 14);
    EXPECT_EQ(::pc().video.palette[6], 13);
    EXPECT_EQ(fall_delay, 10);
    EXPECT_EQ(vek_per_row, 5);
    game_save_picture("level_14");
}

TEST_F(GameRows, TheScoreKeepsCountingPast16Bits) {
    score = 32750;
    // The level that belongs to 32750 points, 32750 / 100 + 1, so the first row changes nothing
    // but the score.
    level = 328;
    complete_bottom_row();
    check_rows();
    EXPECT_EQ(score, 32760);
    EXPECT_EQ(level, 328);
    // The second of the five rows takes the score to 32770, past the largest signed 16-bit number,
    // and the last one reaches the next hundred.
    for (int i = 0; i < 4; ++i) {
        complete_bottom_row();
        check_rows();
    }
    EXPECT_EQ(score, 32800);
    EXPECT_EQ(level, 329) << "the level-up test goes on working past 32767";
}

TEST_F(GameRows, ALongScoreStaysInsideItsField) {
    // Without fonts the width is 0 and no digits would be drawn, so there would be nothing to
    // measure.
    if (textwidth("0") == 0) GTEST_SKIP() << "no stroked fonts in this build";
    const int field_x1 = panel_x + 5, field_y1 = panel_y + 18, field_x2 = panel_x + 55, field_y2 = panel_y + 32;
    // Setting the score does not draw it; the completed row does, adding 10. The scores shown grow
    // from two digits, 10, to nine, 214748360.
    for (std::int32_t before : {0, 990, 99990, 1234560, 214748350}) {
        score = before;
        complete_bottom_row();
        check_rows();
        EXPECT_GT(game_count_colour(field_x1, field_y1, field_x2, field_y2, 15), 0) << score;
        // Around the field the panel is untouched: grey inside the groove.
        EXPECT_EQ(game_count_colour(panel_x + 4, field_y1 - 1, panel_x + 56, field_y1 - 1, 15), 0) << score;
        EXPECT_EQ(game_count_colour(field_x2 + 1, field_y1, panel_x + 56, field_y2, 15), 0) << score;
        game_save_picture("score_" + std::to_string(score));
    }
}

TEST_F(GameRows, WipeSweepAndLevelUpJingle) {
    sound_on = 1;
    // Ten more points make 100, so the wipe is followed by a level-up.
    score = 90;
    ::pc().tones.clear();
    complete_bottom_row();
    const std::int64_t start = game_frame_now();
    check_rows();
    const auto& tones = ::pc().tones;
    // Nineteen rising tones and their switch-off, then three tones of the jingle and its own
    // switch-off.
    ASSERT_EQ(tones.size(), 24u);
    // 0 Hz first (nothing), then 50 Hz rising to 950 Hz, one step a frame.
    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(tones[static_cast<std::size_t>(i)].asked_hz, (i + 1) * 50);
        EXPECT_EQ(frame_at(tones[static_cast<std::size_t>(i)].time_us) - start, i + 1);
    }
    EXPECT_EQ(tones[19].asked_hz, 0);
    EXPECT_EQ(frame_at(tones[19].time_us) - start, 20);
    // Then the rising three tones of the new level, 100 ms each.
    const std::uint64_t t0 = tones[20].time_us;
    // Offsets in microseconds from the jingle's first tone, each with the frequency asked for; 0
    // is the switch-off.
    const std::pair<std::uint64_t, int> jingle[] = {{0, 200}, {100000, 400}, {200000, 800}, {300000, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tones[20 + i].time_us - t0, jingle[i].first);
        EXPECT_EQ(tones[20 + i].asked_hz, jingle[i].second);
    }
    EXPECT_EQ(level, 2);
}

TEST_F(GameRows, WithSoundOffTheWipeAndLevelUpAreSilent) {
    score = 90;
    ::pc().tones.clear();
    complete_bottom_row();
    // Reads the level field pixel by pixel into a list, so that its contents before and after can
    // be compared without knowing the shape of the digits.
    auto level_field = [] {
        std::vector<int> px;
        for (int y = 253; y <= 270; ++y)
            for (int x = 76; x <= 126; ++x) px.push_back(getpixel(x, y));
        return px;
    };
    const auto field_before = level_field();
    const std::int64_t start = game_frame_now();
    check_rows();
    EXPECT_NE(level_field(), field_before) << "the new level is written";
    EXPECT_GT(game_count_colour(76, 253, 126, 270, 15), 0);
    EXPECT_TRUE(::pc().tones.empty());
    // With the sound off the jingle's 300 ms are skipped altogether, unlike the game-over jingle,
    // whose length is kept as a pause.
    EXPECT_EQ(game_frame_now() - start, 20) << "twenty frames of wipe, no jingle";
    EXPECT_EQ(level, 2);
}

TEST(GameRowsNoMouse, ARowLeavesTheMissingMouseAlone) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    new_game();
    const int depth = ::pc().mouse.hide_depth();
    const int driver_calls = ::pc().mouse_driver_calls;
    for (int c = 0; c < 6; ++c) game_place(c, 11, 14);
    // The row also raises the level, so the wipe, the gauge, the score and the level display are
    // all drawn without a mouse.
    score = 90;
    check_rows();
    EXPECT_EQ(level, 2);
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls) << "no call of the missing driver";
}

}  // namespace
