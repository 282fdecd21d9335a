// The playfield screen that new_game paints, and the drawing primitives.

#include <gtest/gtest.h>

#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

// One expected pixel: its place, its colour number and a label for the failure message.
struct PixelCase {
    int x, y, colour;
    const char* what;
};

TEST(GamePanel, BevelAndGrooveAroundAnyFill) {
    // Each fill gets its own machine, so the pixels just outside the panel are still black and
    // show that nothing was painted there.
    for (int fill : {0, 7}) {
        HeadlessPc pc;
        const int depth = ::pc().mouse.hide_depth();
        draw_panel(10, 20, 60, 50, fill);
        // The panel leaves the pointer alone: its callers hide it.
        EXPECT_EQ(::pc().mouse.hide_depth(), depth);
        // Going inwards from the left edge at x = 10: bevel at 10, grey at 11 and 12, groove at
        // 13, fill from 14. The groove reverses the bevel's light and dark sides. In the two mixed
        // corners the bevel shows light and the groove dark.
        const PixelCase cases[] = {
            {10, 20, 15, "top-left corner"},    {60, 20, 15, "top-right corner"},
            {10, 50, 15, "bottom-left corner"}, {60, 50, 8, "bottom-right corner"},
            {35, 20, 15, "top edge"},           {10, 35, 15, "left edge"},
            {35, 50, 8, "bottom edge"},         {60, 35, 8, "right edge"},
            {11, 35, 7, "first grey ring"},     {12, 35, 7, "second grey ring"},
            {35, 21, 7, "first grey ring top"}, {58, 35, 7, "grey ring right"},
            {13, 35, 8, "groove left"},         {35, 23, 8, "groove top"},
            {57, 35, 15, "groove right"},       {35, 47, 15, "groove bottom"},
            {57, 23, 8, "groove top right"},    {13, 47, 8, "groove bottom left"},
            {14, 24, fill, "inside"},           {56, 46, fill, "inside bottom right"},
            {9, 35, 0, "outside left"},         {61, 35, 0, "outside right"},
        };
        for (const PixelCase& c : cases) EXPECT_EQ(getpixel(c.x, c.y), c.colour) << c.what << " fill " << fill;
    }
}

// These tests look at the screen as new_game leaves it, then draw over it with the same primitives
// the game uses.
class GamePlayfield : public ::testing::Test {
protected:
    HeadlessPc pc;
    void SetUp() override { new_game(); }
};

TEST_F(GamePlayfield, PanelsStandWhereTheyBelong) {
    // The pairs on either side of an edge fix the panels exactly: the well spans x 197 to 441 and
    // y 2 to 479, the score panel 71 to 131 and 200 to 280, the gauge 502 to 565 and 64 to 475.
    const PixelCase cases[] = {
        {0, 0, 6, "backdrop top left"},         {639, 479, 6, "backdrop bottom right"},
        {196, 100, 6, "backdrop left of well"}, {442, 100, 6, "backdrop right of well"},
        {197, 2, 15, "well top left"},          {441, 2, 15, "well top right"},
        {197, 479, 15, "well bottom left"},     {441, 479, 8, "well bottom right"},
        {300, 1, 6, "above the well"},          {200, 100, 8, "well groove"},
        {201, 100, 0, "well inside"},           {438, 100, 15, "well groove right"},
        {71, 200, 15, "score panel top left"},  {131, 280, 8, "score panel bottom right"},
        {75, 240, 7, "score panel inside"},     {70, 240, 6, "left of score panel"},
        {502, 64, 15, "gauge top left"},        {565, 475, 8, "gauge bottom right"},
        {566, 300, 6, "right of gauge"},        {520, 66, 7, "gauge rim"},
    };
    for (const PixelCase& c : cases) EXPECT_EQ(getpixel(c.x, c.y), c.colour) << c.what;
    // Backdrop pixels hold colour number 6, and what they look like is decided by this palette
    // entry, so both have to be right.
    EXPECT_EQ(::pc().video.palette[6], 12);
    game_save_picture("new_game");
}

TEST_F(GamePlayfield, GaugeHoldsFiftyBlueMarksInTheLowerHalf) {
    // Each slot is 51 x 3 with a 1-pixel gap; nothing else on screen is blue.
    EXPECT_EQ(game_count_colour(0, 0, 639, 479, 1), 50 * 51 * 3);
    for (int slot = 0; slot < 100; ++slot) {
        // Slots are 4 pixels apart: three rows of mark and one of gap. Slot 50, the first blue
        // one, starts at y = 270.
        const int y = 70 + 4 * slot;
        const int mark = slot >= 50 ? 1 : 7;
        EXPECT_EQ(game_count_colour(508, y, 558, y + 2, mark), 51 * 3) << "slot " << slot;
        EXPECT_EQ(game_count_colour(508, y + 3, 558, y + 3, 7), 51) << "gap under slot " << slot;
        // The pixels just left and right of each mark are still grey, so a mark is no wider than
        // 51.
        EXPECT_EQ(getpixel(507, y), 7) << "left of slot " << slot;
        EXPECT_EQ(getpixel(559, y), 7) << "right of slot " << slot;
    }
}

TEST_F(GamePlayfield, CellsAreSquaresOf37WithTwoPixelGaps) {
    struct Cell {
        int col, row, x, y;
    };
    // The pitch is 39, a cell of 37 and a gap of 2. Column 5 is at 203 + 5 * 39 = 398 and row 7 at
    // 8 + 7 * 39 = 281.
    const Cell cells[] = {{0, 0, 203, 8}, {5, 0, 398, 8}, {2, 7, 281, 281}, {5, 11, 398, 437}};
    for (const Cell& c : cells) {
        EXPECT_EQ(cell_x(c.col), c.x);
        EXPECT_EQ(cell_y(c.row), c.y);
        draw_cell(c.col, c.row, 14);
        // The wider area takes in the gaps around the cell. Since it holds no more of the colour
        // than the cell itself, nothing spilled over.
        EXPECT_EQ(game_count_colour(c.x - 2, c.y - 2, c.x + 38, c.y + 38, 14), 37 * 37);
        EXPECT_EQ(game_count_colour(c.x, c.y, c.x + 36, c.y + 36, 14), 37 * 37);
        draw_cell(c.col, c.row, 0);
        EXPECT_EQ(game_count_colour(c.x, c.y, c.x + 36, c.y + 36, 0), 37 * 37);
    }
}

TEST_F(GamePlayfield, CursorFrameLiesInTheGapsAroundItsCell) {
    // After new_game the frame stands around cell (0, 0): 39 x 39, one pixel.
    EXPECT_EQ(game_count_colour(202, 7, 240, 45, 15), 4 * 38);
    EXPECT_EQ(game_count_colour(203, 8, 239, 44, 15), 0);
    // All 72 cells are painted, among them the one inside the frame and its neighbours, and the
    // frame must come through untouched.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 12; ++r) draw_cell(c, r, 13);
    EXPECT_EQ(game_count_colour(202, 7, 240, 45, 15), 4 * 38) << "painting cells leaves the frame alone";

    // The move has to erase the old frame itself, because painting cells never reaches the gaps in
    // which it lies.
    move_cursor(3, 4);
    EXPECT_EQ(game_count_colour(202, 7, 240, 45, 15), 0) << "old frame erased";
    EXPECT_EQ(getpixel(202, 7), 0);
    const int x = 3 * 39 + 203, y = 4 * 39 + 8;
    // An outline of 39 by 39 pixels has 4 * 38 of them, each corner being counted once.
    EXPECT_EQ(game_count_colour(x - 1, y - 1, x + 37, y + 37, 15), 4 * 38);
    EXPECT_EQ(shown_col, 3);
    EXPECT_EQ(shown_row, 4);
    game_save_picture("cursor_over_full_well");

    // Moving to the cell already shown draws nothing, even over damage.
    setfillstyle(SOLID_FILL, 0);
    // Blacks out the top edge of the frame, so that a redraw would be visible.
    bar(x - 1, y - 1, x + 37, y - 1);
    // shown_col and shown_row already hold (3, 4), and the call compares with them rather than
    // with the screen.
    move_cursor(3, 4);
    EXPECT_EQ(game_count_colour(x - 1, y - 1, x + 37, y - 1, 15), 0);
    // redraw_cursor draws it all the same, around the cursor cell.
    cursor_col = 3;
    cursor_row = 4;
    redraw_cursor();
    EXPECT_EQ(game_count_colour(x - 1, y - 1, x + 37, y + 37, 15), 4 * 38);
}

TEST(GameNewGame, StartLevelSetsBackdropSpeedAndRefill) {
    struct Case {
        int start, backdrop_index, entry6, fall_delay, vek_per_row;
    };
    // Over these six levels the delay is 45 - 5 * level and the refill 12 - level. The backdrop
    // index is (level + 2) % 6 and the palette entry 9 more than that: level 4 gives index 0 and
    // entry 9.
    const Case cases[] = {{1, 3, 12, 40, 11}, {2, 4, 13, 35, 10}, {3, 5, 14, 30, 9},
                          {4, 0, 9, 25, 8},   {5, 1, 10, 20, 7},  {6, 2, 11, 15, 6}};
    for (const Case& c : cases) {
        HeadlessPc pc;
        // Has to be set before new_game, which takes the level and everything derived from it from
        // here.
        start_level = static_cast<std::int16_t>(c.start);
        new_game();
        EXPECT_EQ(level, c.start);
        EXPECT_EQ(backdrop_index, c.backdrop_index) << "start " << c.start;
        EXPECT_EQ(::pc().video.palette[6], c.entry6) << "start " << c.start;
        EXPECT_EQ(fall_delay, c.fall_delay) << "start " << c.start;
        EXPECT_EQ(vek_per_row, c.vek_per_row) << "start " << c.start;
        EXPECT_EQ(vek_points, 50);
        EXPECT_EQ(score, 0);
    }
}

TEST(GameNewGame, GeometryFollowsFromTheCellSize) {
    HeadlessPc pc;
    // Wiped first, so that the values checked for these variables can only come from new_game.
    cell_size = board_left = board_right = board_bottom = panel_x = gauge_x = gauge_top = 0;
    new_game();
    EXPECT_EQ(cell_size, 39);
    EXPECT_EQ(board_top, 8);
    EXPECT_EQ(board_left, 203);
    // 203 + 6 * 39 = 437, and below it 8 + 12 * 39 = 476. Both are one pitch past the start of the
    // last cell, so the gap after that cell is included.
    EXPECT_EQ(board_right, 437);
    EXPECT_EQ(board_bottom, 476);
    EXPECT_EQ(panel_x, 71);
    EXPECT_EQ(panel_y, 200);
    EXPECT_EQ(gauge_unit, 4);
    EXPECT_EQ(gauge_x, 508);
    EXPECT_EQ(gauge_top, 70);
    EXPECT_EQ(vek_capacity, 100);
}

TEST(GameNewGame, ResetsTheGameButCarriesTheFallClock) {
    HeadlessPc pc;
    new_game();
    // From here on the state is moved away from its starting values, so that the second new_game
    // has something to undo.
    game_place(2, 5, 14, true);
    score = 120;
    quit_game = 1;
    spawn_col = 3;
    cursor_col = 4;
    cursor_row = 9;
    // Brings the frame on screen to (4, 9) as well. The checks on shown_col, shown_row and the
    // pixel below then need a real redraw at (0, 0).
    redraw_cursor();
    fall_timer = 17;
    step_count = 6;
    new_game();
    EXPECT_EQ(game_well_rows(), std::vector<std::string>(12, "......"));
    EXPECT_EQ(game_count_colour(203, 8, 436, 475, 14), 0) << "the well is repainted";
    EXPECT_EQ(score, 0);
    EXPECT_EQ(quit_game, 0);
    EXPECT_EQ(spawn_col, 0);
    EXPECT_EQ(cursor_col, 0);
    EXPECT_EQ(cursor_row, 0);
    EXPECT_EQ(shown_col, 0);
    EXPECT_EQ(shown_row, 0);
    EXPECT_EQ(getpixel(202, 7), 15) << "cursor frame back at (0, 0)";
    // The fall clock runs on from one game into the next: new_game leaves both counters as they
    // are, and only reset_program_state puts them back to 0 and 1.
    EXPECT_EQ(fall_timer, 17);
    EXPECT_EQ(step_count, 6);

    reset_program_state();
    EXPECT_EQ(fall_timer, 0);
    EXPECT_EQ(step_count, 1);
}

TEST(GameNewGame, ResetProgramStateRestoresTheOptionsAndEmptiesTheWell) {
    HeadlessPc pc;
    // Each option is given a value other than its default, so a reset that skipped one would be
    // noticed.
    sound_on = 0;
    destroy_falling = 1;
    start_level = 4;
    board[3][7] = 13;
    falling[3][7] = 1;
    reset_program_state();
    EXPECT_EQ(sound_on, 1);
    EXPECT_EQ(destroy_falling, 0);
    EXPECT_EQ(start_level, 1);
    EXPECT_EQ(board[3][7], 0);
    EXPECT_EQ(falling[3][7], 0);
}

TEST(GameNewGame, SeedsTheGeneratorWithTheLowBitsOfTheClock) {
    // The first two times differ by 0x10000 and so share their low 16 bits, 16960. They must lead
    // to the same numbers.
    for (std::uint32_t seconds : {1000000u, 1000000u + 0x10000u, 1766361600u}) {
        SessionConfig config;
        config.wall_seconds = seconds;
        HeadlessPc pc(config);
        new_game();
        std::vector<int> drawn;
        // The first number drawn here must equal the first one after seeding by hand, so new_game
        // may not use up any numbers after it has seeded the generator.
        for (int i = 0; i < 4; ++i) drawn.push_back(next_random());
        seed_random(static_cast<std::uint16_t>(seconds & 0xFFFF));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(drawn[static_cast<std::size_t>(i)], next_random()) << seconds;
    }
}

TEST(GameNewGame, LeavesThePointerShownAndNeverTouchesAMissingMouse) {
    {
        // The inner block ends this machine before the next one is built, so the two never exist
        // together.
        HeadlessPc pc;
        new_game();
        EXPECT_EQ(::pc().mouse.hide_depth(), 0);
    }
    HeadlessPc pc(HeadlessPc::without_mouse());
    // Both values are read before new_game, so that its own drawing is covered by the comparison
    // too.
    const int depth = ::pc().mouse.hide_depth();
    const int driver_calls = ::pc().mouse_driver_calls;
    new_game();
    move_cursor(2, 2);
    redraw_cursor();
    draw_cell(1, 1, 13);
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls) << "no call of the missing driver";
    // A warp would be a request to move the pointer, which makes no sense without a mouse.
    EXPECT_TRUE(pc.machine.warps().empty());
}

}  // namespace
