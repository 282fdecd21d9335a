// Destroying the block under the cursor: refusals, the gauge, the animation
// with its sweep, and the collapse of the blocks above.

#include <gtest/gtest.h>

#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

using Well = std::vector<std::string>;

// Every test starts from a fresh machine and a new game, because GoogleTest builds a new fixture
// object for each one. A test then sets the game's global variables directly, calls destroy_block
// once or more, and reads back the board, the screen, the recorded tones and the frame count.
class GameDestroy : public ::testing::Test {
protected:
    // Inside the fixture the name pc means this member, so the tests write ::pc() to reach the
    // global function of the same name.
    HeadlessPc pc;
    void SetUp() override { new_game(); }
    // Sets the cursor variables directly and redraws the frame, so the screen already matches the
    // cursor before a test takes a picture of it or counts pixels.
    void aim(int col, int row) {
        cursor_col = static_cast<std::int16_t>(col);
        cursor_row = static_cast<std::int16_t>(row);
        redraw_cursor();
    }
};

TEST_F(GameDestroy, RefusalsChangeNothingAndStaySilent) {
    struct Case {
        const char* what;
        int vek, colour;
        bool is_falling;
        int destroy_falling_option;
    };
    // Each case breaks a single condition and meets the others, so a refusal can have one cause
    // only. The third has 50 points and a block, for instance, but that block is falling while
    // destroy_falling is 0.
    const Case cases[] = {
        {"no Vek points left", 0, 13, false, 1},
        {"empty cell", 50, 0, false, 1},
        {"falling block while the option is off", 50, 14, true, 0},
    };
    for (const Case& c : cases) {
        clear_well();
        game_place(2, 6, c.colour, c.is_falling);
        destroy_falling = static_cast<std::int16_t>(c.destroy_falling_option);
        vek_points = static_cast<std::int16_t>(c.vek);
        aim(2, 6);
        // This is a copy, and it must be taken after aim, whose redraw would otherwise count as a
        // change.
        const auto before = ::pc().video.pixels;
        const std::int64_t frame = game_frame_now();
        ::pc().tones.clear();
        // A destroy that goes through takes ten frames, so an unchanged frame count shows that the
        // call returned before the animation began.
        destroy_block();
        EXPECT_EQ(board[2][6], c.colour) << c.what;
        EXPECT_EQ(vek_points, c.vek) << c.what;
        EXPECT_TRUE(::pc().tones.empty()) << c.what;
        EXPECT_EQ(game_frame_now(), frame) << c.what << ": no animation";
        EXPECT_TRUE(::pc().video.pixels == before) << c.what << ": nothing drawn";
    }
}

TEST_F(GameDestroy, TheColumnAboveCollapsesOneRow) {
    struct Case {
        const char* what;
        int col, row;
        Well before, after;
    };
    // Each string is a row from the top and each character a column. M, Y and W stand for colours
    // 13, 14 and 15, in lower case while the block falls. In the second case the Y at row 10 goes,
    // rows 7 to 9 move to 8 to 10, and the falling w at row 2 stays because row 3 beneath it is
    // empty.
    const Case cases[] = {
        {"a lone block on the bottom",
         0,
         11,
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "......", "......",
          "M....."},
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......"}},
        {"only the unbroken run above drops; a falling block above a gap stays",
         2,
         10,
         {"......", "......", "..w...", "......", "......", "......", "......", "..Y...", "..M...", "..W...", "..Y...",
          "..M..."},
         {"......", "......", "..w...", "......", "......", "......", "......", "......", "..Y...", "..M...", "..W...",
          "..M..."}},
        {"row 0 empties and nothing moves",
         4,
         0,
         {"....Y.", "....M.", "....W.", "....Y.", "....M.", "....W.", "....Y.", "....M.", "....W.", "....Y.", "....M.",
          "....W."},
         {"......", "....M.", "....W.", "....Y.", "....M.", "....W.", "....Y.", "....M.", "....W.", "....Y.", "....M.",
          "....W."}},
        {"the bottom of a full column: eleven drop, row 0 empties",
         5,
         11,
         {".....M", ".....Y", ".....W", ".....M", ".....Y", ".....W", ".....M", ".....Y", ".....W", ".....M", ".....Y",
          ".....W"},
         {"......", ".....M", ".....Y", ".....W", ".....M", ".....Y", ".....W", ".....M", ".....Y", ".....W", ".....M",
          ".....Y"}},
        {"other columns are not touched",
         1,
         11,
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "Y.....", "MY....",
          "WMW..."},
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "Y.....", "M.....",
          "WYW..."}},
    };
    for (const Case& c : cases) {
        game_fill_well(c.before);
        // A destroy costs one point, so the gauge is set back to the same amount for each case.
        vek_points = 50;
        aim(c.col, c.row);
        destroy_block();
        EXPECT_EQ(game_well_rows(), c.after) << c.what;
        // What the well holds is what the screen shows.
        for (int r = 0; r < 12; ++r) {
            const int colour = board[static_cast<std::size_t>(c.col)][static_cast<std::size_t>(r)];
            // A cell runs from its corner to corner + 36 inclusive, hence 37 * 37 pixels. For an
            // empty cell the colour is 0, so remains of the outline or of a moved block would
            // lower the count only if they were not black.
            EXPECT_EQ(game_count_colour(cell_x(c.col), cell_y(r), cell_x(c.col) + 36, cell_y(r) + 36, colour), 37 * 37)
                << c.what << " row " << r;
        }
        // The cursor stays on its cell and does not follow the blocks that drop.
        EXPECT_EQ(cursor_col, c.col);
        EXPECT_EQ(cursor_row, c.row);
    }
    game_save_picture("after_destroy");
}

TEST_F(GameDestroy, AFallingBlockGoesWhenTheOptionAllowsIt) {
    destroy_falling = 1;
    game_place(3, 4, 15, true);
    aim(3, 4);
    destroy_block();
    EXPECT_EQ(board[3][4], 0);
    // The falling flag is kept in an array apart from the colour, so it has to be cleared as well
    // as the board cell.
    EXPECT_EQ(falling[3][4], 0);
    EXPECT_EQ(vek_points, 49);
}

TEST_F(GameDestroy, TheTopmostGaugeMarkTurnsGrey) {
    // The three amounts are a half-full gauge, a full one and the last point. With 1 the mark is
    // in slot 99 at y = 466, and no blue may remain afterwards.
    for (int vek : {50, 100, 1}) {
        vek_points = static_cast<std::int16_t>(vek);
        // Setting vek_points does not repaint the gauge, so the marks are drawn here to match.
        // Slots count from the top and the gauge empties downwards: with 50 points, slots 50 to 99
        // are blue.
        for (int slot = 0; slot < 100; ++slot) {
            setfillstyle(SOLID_FILL, slot >= 100 - vek ? 1 : 7);
            draw_gauge_slot(slot);
        }
        game_place(0, 11, 13);
        aim(0, 11);
        destroy_block();
        EXPECT_EQ(vek_points, vek - 1);
        // The topmost blue slot before the call. For 50 points it is slot 50, which starts at y =
        // 70 + 4 * 50 = 270.
        const int gone = 100 - vek;
        const int y = 70 + 4 * gone;
        EXPECT_EQ(game_count_colour(508, y, 558, y + 2, 7), 51 * 3) << "slot " << gone;
        // Counting the blue of the whole gauge shows that exactly one mark went and the others are
        // intact.
        EXPECT_EQ(game_count_colour(508, 70, 558, 469, 1), (vek - 1) * 51 * 3) << "with " << vek;
    }
}

// The parameter is the value given to sound_on, so the same destroy runs once with sound and once
// without.
class GameDestroySweep : public GameDestroy, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(GameDestroySweep, FallsFrom1900To100HzOverTenFramesOrIsSilent) {
    const std::int16_t sound = GetParam();
    sound_on = sound;
    game_place(1, 11, 14);
    aim(1, 11);
    ::pc().tones.clear();
    const std::int64_t start = game_frame_now();
    destroy_block();
    // Checked before the silent case returns: the animation lasts ten frames whether or not it is
    // heard.
    EXPECT_EQ(game_frame_now() - start, 10);
    if (sound == 0) {
        EXPECT_TRUE(::pc().tones.empty());
        return;
    }
    // Two steps a frame: 1900 alone, then 1800/1700, ..., 200/100, off.
    const auto& tones = ::pc().tones;
    // Nineteen tones and the final switch-off. The assertion also guards the indexing below.
    ASSERT_EQ(tones.size(), 20u);
    for (int i = 0; i < 19; ++i) {
        const int n = 19 - i;
        EXPECT_EQ(tones[i].asked_hz, n * 100);
        // Whole-number division pairs the steps: n = 19 gives 1 / 2 = 0, n = 18 and 17 both give
        // 1, and n = 2 and 1 both give 9. The switch-off follows in frame 10.
        EXPECT_EQ(frame_at(tones[i].time_us) - start, (19 - n + 1) / 2) << n;
    }
    EXPECT_EQ(tones[19].asked_hz, 0);
    EXPECT_EQ(frame_at(tones[19].time_us) - start, 10);
    EXPECT_FALSE(::pc().speaker.sounding());
}

INSTANTIATE_TEST_SUITE_P(SoundOnAndOff, GameDestroySweep, ::testing::Values(std::int16_t{1}, std::int16_t{0}));

TEST_F(GameDestroy, TheOutlineGrowsToTheCellEdgeWithThePointerHidden) {
    game_place(2, 3, 15);
    aim(2, 3);
    const int x = cell_x(2), y = cell_y(3);
    std::vector<int> depths;
    std::vector<int> black_in_cell;
    for (int frame = 1; frame <= 9; frame += 4) {
        // The script is laid out before destroy_block runs. Waits of 1, 4 and 4 frames put the
        // three samples at frames 1, 5 and 9 of the ten-frame animation.
        pc.machine.wait_frames(frame == 1 ? 1 : 4);
        // The callback runs while destroy_block is busy and captures by reference, so the vectors
        // and the coordinates must outlive that call.
        pc.machine.call([&] {
            depths.push_back(::pc().mouse.hide_depth());
            black_in_cell.push_back(game_count_colour(x, y, x + 36, y + 36, 0));
            if (black_in_cell.size() == 2) game_save_picture("destroy_mid_animation");
        });
    }
    destroy_block();
    // Three samples prove that the callbacks really ran during the animation; without them the
    // indexing below would be out of range.
    ASSERT_EQ(depths.size(), 3u);
    for (int d : depths) EXPECT_GT(d, 0);
    EXPECT_GT(black_in_cell[0], 0);
    EXPECT_LT(black_in_cell[0], black_in_cell[1]);
    EXPECT_LT(black_in_cell[1], black_in_cell[2]);
    // At frame 9 the cell is not yet wholly black, so the outline is still growing when the last
    // sample is taken.
    EXPECT_LT(black_in_cell[2], 37 * 37);
    EXPECT_EQ(::pc().mouse.hide_depth(), 0);
}

}  // namespace
