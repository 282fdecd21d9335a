// One tick of play: the keys, the pointer hover and press, and the pause.

#include <gtest/gtest.h>

#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

// Scripts keys, pointer moves and button presses on a headless machine, runs game_tick and checks
// the globals it leaves, such as cursor_col, cursor_row, board, vek_points and fall_timer. The
// fixture starts a new game with the sound off and the pointer outside the well, so the hover
// cannot move the cursor by accident. Tests set up blocks and the cursor first, then call
// next_frame, queue the input and only then tick, because a tick can block until scripted input
// arrives. The last two tests build their own machine, one with a tiny heap and one without a
// mouse.
class GameTick : public ::testing::Test {
protected:
    // This member hides the global function of the same name inside the tests, so the global one
    // has to be called as ::pc().
    HeadlessPc pc;
    void SetUp() override {
        new_game();
        sound_on = 0;
        // The pointer rests off the well unless a test moves it.
        pc.machine.move(50, 50);
    }
    // Writes the cursor globals directly, without a key or a pointer move, and redraws so that the
    // screen agrees with them before the tick.
    void aim(int col, int row) {
        cursor_col = static_cast<std::int16_t>(col);
        cursor_row = static_cast<std::int16_t>(row);
        redraw_cursor();
    }
    // Lines the script's cursor up with the game's next tick.
    void next_frame() { game_cursor_to_now(pc.machine); }
};

// A starting cell, the scan code pressed there and the cell expected afterwards. At an edge the
// two cells are the same.
struct ArrowCase {
    int col, row, scan, to_col, to_row;
};
// googletest prints the parameter of a failing case with this; without it the report would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const ArrowCase& c) {
    return out << "from " << c.col << "," << c.row << " scan " << c.scan;
}

class GameTickArrow : public GameTick, public ::testing::WithParamInterface<ArrowCase> {};

// For example, up from (2, 5) leads to (2, 4), whose centre is x = 2 * 39 + 203 + 19 = 300 and y =
// 4 * 39 + 8 + 19 = 183.
TEST_P(GameTickArrow, MovesTheCursorAndCentresThePointerOnIt) {
    const ArrowCase& c = GetParam();
    aim(c.col, c.row);
    next_frame();
    pc.machine.extended(static_cast<std::uint8_t>(c.scan));
    game_tick();
    EXPECT_EQ(cursor_col, c.to_col);
    EXPECT_EQ(cursor_row, c.to_row);
    EXPECT_EQ(shown_col, c.to_col);
    EXPECT_EQ(shown_row, c.to_row);
    // Even at the edge the pointer goes to the cell's centre.
    const std::pair<int, int> centre{c.to_col * 39 + 203 + 19, c.to_row * 39 + 8 + 19};
    // Stops the test here if the pointer was not moved, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(pc.machine.warps().empty());
    EXPECT_EQ(pc.machine.warps().back(), centre);
    EXPECT_EQ(::pc().mouse.x(), centre.first);
    EXPECT_EQ(::pc().mouse.y(), centre.second);
    const int x = cell_x(c.to_col), y = cell_y(c.to_row);
    // The outline is one pixel wide and 39 pixels on a side, so it has 4 * 38 = 152 pixels with
    // the corners counted once. The exact count also fails if more of that colour lies inside the
    // cell.
    EXPECT_EQ(game_count_colour(x - 1, y - 1, x + 37, y + 37, 15), 4 * 38);
}

// The first four go one step each way from the middle; the last four push against row 0, row 11,
// column 0 and column 5, where the cursor must stay put.
INSTANTIATE_TEST_SUITE_P(InsideAndAtTheEdges, GameTickArrow,
                         ::testing::Values(ArrowCase{2, 5, scan_up, 2, 4}, ArrowCase{2, 5, scan_down, 2, 6},
                                           ArrowCase{2, 5, scan_left, 1, 5}, ArrowCase{2, 5, scan_right, 3, 5},
                                           ArrowCase{0, 0, scan_up, 0, 0}, ArrowCase{0, 11, scan_down, 0, 11},
                                           ArrowCase{0, 3, scan_left, 0, 3}, ArrowCase{5, 3, scan_right, 5, 3}));

TEST_F(GameTick, AfterAnArrowTheHoverDoesNotPullTheCursorBack) {
    next_frame();
    pc.machine.move(350, 230);  // over cell (3, 5)
    game_tick();
    EXPECT_EQ(cursor_col, 3);
    EXPECT_EQ(cursor_row, 5);
    next_frame();
    pc.machine.extended(scan_right);
    // The first tick takes the arrow. The two after it have no key, so the hover works again and
    // would pull the cursor back to column 3 had the arrow not carried the pointer along.
    game_tick();
    game_tick();
    game_tick();
    EXPECT_EQ(cursor_col, 4);
    EXPECT_EQ(cursor_row, 5);
}

TEST_F(GameTick, ThePointerMustBeStrictlyInsideTheWell) {
    struct Case {
        int x, y;
        bool moves;
        int col, row;
    };
    // The well spans x from 203 to 203 + 6 * 39 = 437 and y from 8 to 8 + 12 * 39 = 476, and a
    // pointer on any of those four lines does not count. The last two cases straddle a cell
    // border: (241 - 203) / 39 gives column 0, (242 - 203) / 39 gives column 1.
    const Case cases[] = {
        {203, 200, false, 2, 5}, {204, 200, true, 0, 4}, {300, 8, false, 2, 5},   {300, 9, true, 2, 0},
        {437, 200, false, 2, 5}, {436, 200, true, 5, 4}, {300, 476, false, 2, 5}, {300, 475, true, 2, 11},
        {241, 46, true, 0, 0},   {242, 47, true, 1, 1},
    };
    for (const Case& c : cases) {
        // Back to (2, 5) for every case, so that a pointer outside the well is seen to leave the
        // cursor alone rather than keep the previous case's cell.
        aim(2, 5);
        next_frame();
        pc.machine.move(c.x, c.y);
        game_tick();
        EXPECT_EQ(cursor_col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(cursor_row, c.row) << c.x << "," << c.y;
        EXPECT_EQ(shown_col, c.col);
        EXPECT_EQ(shown_row, c.row);
    }
}

TEST_F(GameTick, EnterSpaceAndAPressDestroyTheCursorBlock) {
    struct Case {
        const char* what;
        bool key;
        int code;
    };
    const Case cases[] = {{"Enter", true, key_enter}, {"Space", true, key_space}, {"a press", false, 0}};
    for (const Case& c : cases) {
        // The previous case destroyed this block, so it is put back, and vek_points is read again
        // because the cost of each case adds up.
        game_place(4, 11, 15);
        aim(4, 11);
        const int vek = vek_points;
        next_frame();
        if (c.key) {
            pc.machine.key(static_cast<std::uint8_t>(c.code));
        } else {
            pc.machine.press();  // off the well: acts on the cursor cell all the same
            // The release has to be scripted before the tick runs, because the tick waits for the
            // button to come up.
            pc.machine.wait_frames(3);
            pc.machine.release();
        }
        game_tick();
        EXPECT_EQ(board[4][11], 0) << c.what;
        EXPECT_EQ(vek_points, vek - 1) << c.what;
    }
}

TEST_F(GameTick, AKeyAndAPressInOneTick) {
    // The arrow moves the cursor, the hover is skipped, and the press
    // destroys the block under the new cursor cell.
    game_place(1, 11, 13);
    // This block lies under the pointer. It would be the one destroyed if the hover ran after the
    // arrow.
    game_place(5, 11, 14);
    aim(1, 10);
    next_frame();
    pc.machine.move(410, 450);  // over (5, 11)
    pc.machine.extended(scan_down);
    pc.machine.press();
    pc.machine.wait_frames(4);
    pc.machine.release();
    game_tick();
    EXPECT_EQ(cursor_col, 1);
    EXPECT_EQ(cursor_row, 11);
    EXPECT_EQ(board[1][11], 0);
    EXPECT_EQ(board[5][11], 14);
    EXPECT_EQ(vek_points, 49);
}

TEST_F(GameTick, AHeldButtonHoldsTheGameAndDestroysOneBlock) {
    // Gives 13, 14 and 15 from row 9 down. Destroying the lowest lets the other two drop one row,
    // so M and Y end in rows 10 and 11; a second block lost to the held button would empty row 10.
    for (int r = 9; r < 12; ++r) game_place(2, r, 13 + (r % 3));
    next_frame();
    pc.machine.move(300, 450);  // over (2, 11)
    pc.machine.press();
    pc.machine.wait_frames(30);
    pc.machine.release();
    // Taken from the script before the tick, this is the earliest frame in which the tick may
    // return.
    const std::int64_t release = frame_at(pc.machine.cursor_us());
    const int timer = fall_timer;
    game_tick();
    EXPECT_GE(game_frame_now(), release);
    EXPECT_EQ(fall_timer, timer + 1) << "one tick, however long the press";
    EXPECT_EQ(game_well_rows()[10], "..M...");
    EXPECT_EQ(game_well_rows()[11], "..Y...");
    EXPECT_EQ(vek_points, 49);
}

// The hover still moves the cursor to (2, 4), but a press on an empty cell costs no point, so
// vek_points stays at its starting 50. The tick also waits out the release, leaving no button down
// for the next one.
TEST_F(GameTick, TheClickThatStartedTheGameFindsAnEmptyWell) {
    next_frame();
    pc.machine.move(300, 200);
    pc.machine.press();
    pc.machine.wait_frames(5);
    pc.machine.release();
    game_tick();
    EXPECT_EQ(cursor_col, 2);
    EXPECT_EQ(cursor_row, 4);
    EXPECT_EQ(vek_points, 50);
    EXPECT_EQ(::pc().mouse.buttons(), 0);
}

TEST_F(GameTick, OtherKeysAreConsumedAndIgnored) {
    game_place(0, 0, 13);
    next_frame();
    pc.machine.key('a');
    pc.machine.extended(scan_f1);  // F1
    pc.machine.key(key_backspace);
    // As many ticks as keys, so the queue empties even if a tick takes only one.
    for (int i = 0; i < 3; ++i) game_tick();
    EXPECT_FALSE(::pc().keys.waiting());
    EXPECT_EQ(cursor_col, 0);
    EXPECT_EQ(cursor_row, 0);
    EXPECT_EQ(board[0][0], 13);
    EXPECT_EQ(quit_game, 0);
    EXPECT_TRUE(pc.machine.warps().empty());
}

// Only an arrow turns the hover off for its tick. F1 is an extended key as well, yet the pointer
// still takes the cursor to (3, 5).
TEST_F(GameTick, AnExtendedKeyOtherThanAnArrowLeavesTheHoverOn) {
    next_frame();
    pc.machine.move(350, 230);
    pc.machine.extended(scan_f1);
    game_tick();
    EXPECT_EQ(cursor_col, 3);
    EXPECT_EQ(cursor_row, 5);
}

TEST_F(GameTick, EscEndsTheGameAfterTheRestOfTheTick) {
    // One tick short of the 40 that make a fall step, with an even step_count so that this step
    // brings a newcomer. Both effects show that the tick ran on after Esc.
    fall_timer = 39;
    step_count = 2;
    next_frame();
    pc.machine.key(key_esc);
    game_tick();
    EXPECT_EQ(quit_game, 1);
    EXPECT_EQ(fall_timer, 0) << "the fall step still ran";
    EXPECT_NE(board[5][0], 0);
}

TEST_F(GameTick, PauseShowsItsBoxUntilAClickAndRestoresTheScreen) {
    game_place(3, 4, 14);
    const auto before = ::pc().video.pixels;
    next_frame();
    pc.machine.key(key_tab);
    pc.machine.press();
    pc.machine.wait_frames(10);
    // Values that no check below accepts, so the test fails if the scripted call does not run
    // during the pause.
    int box_corner = -1, box_inside = -1, depth = -1;
    // game_tick does not return while the game is paused, so the box can only be looked at by a
    // call scripted into the middle of the pause.
    pc.machine.call([&] {
        box_corner = getpixel(190, 160);
        box_inside = getpixel(320, 240);
        depth = ::pc().mouse.hide_depth();
        game_save_picture("paused");
    });
    pc.machine.wait_frames(10);
    pc.machine.release();
    const std::int64_t release = frame_at(pc.machine.cursor_us());
    const int timer = fall_timer;
    game_tick();
    EXPECT_EQ(box_corner, 15);
    EXPECT_EQ(box_inside, 7);
    EXPECT_GT(depth, 0);
    EXPECT_GE(game_frame_now(), release);
    EXPECT_TRUE(::pc().video.pixels == before) << "the box is gone without a trace";
    // The memory used for the pause has been given back, and the hide calls on the pointer are
    // balanced.
    EXPECT_EQ(::pc().heap_in_use, 0u);
    EXPECT_EQ(::pc().mouse.hide_depth(), 0);
    EXPECT_EQ(fall_timer, timer + 1);
    EXPECT_EQ(vek_points, 50) << "the click only ended the pause";
}

// The key that ends the pause is used up by it. The second tick would move the cursor to row 6 if
// the arrow were still queued.
TEST_F(GameTick, AnArrowThatEndsThePauseDoesNotMoveTheCursor) {
    aim(2, 5);
    next_frame();
    pc.machine.key(key_tab);
    pc.machine.extended(scan_down);
    game_tick();
    game_tick();
    EXPECT_EQ(cursor_col, 2);
    EXPECT_EQ(cursor_row, 5);
    EXPECT_FALSE(::pc().keys.waiting());
    EXPECT_TRUE(pc.machine.warps().empty());
}

TEST(GameTickShortOfMemory, PauseWithoutABoxEndsOnlyByAKey) {
    SessionConfig config;
    // Too little memory for the pause box, so the game pauses with the screen unchanged.
    config.heap_bytes = 1000;
    HeadlessPc pc(config);
    new_game();
    sound_on = 0;
    pc.machine.move(50, 50);
    const auto before = ::pc().video.pixels;
    game_cursor_to_now(pc.machine);
    pc.machine.key(key_tab);
    pc.machine.wait_frames(5);
    pc.machine.click(100, 100);
    pc.machine.wait_frames(5);
    bool unchanged = false;
    pc.machine.call([&] { unchanged = ::pc().video.pixels == before; });
    pc.machine.wait_frames(20);
    pc.machine.key('p');
    // The click comes 25 frames before this key, so a tick that returns earlier than this frame
    // was ended by the click.
    const std::int64_t key_frame = frame_at(pc.machine.cursor_us());
    game_tick();
    EXPECT_TRUE(unchanged) << "no box while paused";
    EXPECT_GE(game_frame_now(), key_frame) << "the click did not end the pause";
    EXPECT_FALSE(::pc().keys.waiting());
}

TEST(GameTickNoMouse, KeysPlayAndNothingCallsTheMissingDriver) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    new_game();
    sound_on = 0;
    // Read after new_game, so that the comparisons at the end cover only the ticks played here.
    const int depth = ::pc().mouse.hide_depth();
    const int driver_calls = ::pc().mouse_driver_calls;
    game_place(1, 11, 13);
    game_cursor_to_now(pc.machine);
    pc.machine.extended(scan_down);
    pc.machine.wait_frames(1);
    pc.machine.extended(scan_right);
    pc.machine.wait_frames(1);
    // The cursor is at (1, 1) by now, and ten more steps down bring it to the block in row 11.
    for (int i = 0; i < 10; ++i) pc.machine.extended(scan_down);
    pc.machine.wait_frames(10);
    pc.machine.key(key_enter);
    pc.machine.wait_frames(1);
    pc.machine.key(key_tab);
    pc.machine.wait_frames(10);
    pc.machine.key('x');
    // Enough ticks to outlast the waits between the keys; the pause itself lasts within a single
    // tick until the x arrives.
    for (int i = 0; i < 40; ++i) game_tick();
    EXPECT_EQ(cursor_col, 1);
    EXPECT_EQ(cursor_row, 11);
    EXPECT_EQ(board[1][11], 0);
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls) << "no call of the missing driver";
    EXPECT_TRUE(pc.machine.warps().empty());
    EXPECT_EQ(::pc().heap_in_use, 0u);
}

}  // namespace
