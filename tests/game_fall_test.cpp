// Falling, landing, spawning and the end of a game.

#include <gtest/gtest.h>

#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

using Well = std::vector<std::string>;

// Each test gets a fresh machine and a new game at the default level, where a fall step comes
// every 40 calls of fall_step. The tests either make those calls one by one or use due_step to
// jump to the call that matters.
class GameFall : public ::testing::Test {
protected:
    HeadlessPc pc;
    void SetUp() override { new_game(); }
    // Runs the fall step that the next call makes due.
    void due_step(int step_count_before) {
        // One short of the delay, so the single call below performs the step. That step first adds
        // one to step_count, and an odd result lets a newcomer in: due_step(2) spawns, due_step(1)
        // only moves blocks.
        fall_timer = static_cast<std::int16_t>(fall_delay - 1);
        step_count = static_cast<std::int16_t>(step_count_before);
        fall_step();
    }
};

TEST_F(GameFall, CountsTicksUpToTheDelay) {
    // new_game carries the fall timer over from before, so a test that counts ticks sets its own
    // starting point.
    fall_timer = 0;
    game_place(2, 3, 13, true);
    for (int tick = 1; tick < 40; ++tick) {
        fall_step();
        ASSERT_EQ(fall_timer, tick);
    }
    EXPECT_EQ(board[2][3], 13) << "nothing moves before the 40th tick";
    fall_step();
    EXPECT_EQ(fall_timer, 0);
    EXPECT_EQ(board[2][4], 13);
}

TEST_F(GameFall, BlocksDropOneRowAndLandOnTheBottomOrABlock) {
    struct Case {
        const char* what;
        Well before, after;
    };
    // Lower-case letters are falling blocks and upper-case ones are at rest. A block lands in the
    // same step that brings it onto its support: the w at row 5 moves to row 6 and becomes W at
    // once, because row 7 is taken.
    const Case cases[] = {
        {"falls on through an empty column",
         {"..m...", "......", "......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......"},
         {"......", "..m...", "......", "......", "......", "......", "......", "......", "......", "......", "......",
          "......"}},
        {"lands on the bottom row",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "......", "y.....",
          "......"},
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "......", "......",
          "Y....."}},
        {"lands on a block two rows down",
         {"......", "......", "......", "......", "......", ".....w", "......", ".....M", "......", "......", "......",
          "......"},
         {"......", "......", "......", "......", "......", "......", ".....W", ".....M", "......", "......", "......",
          "......"}},
        {"several columns at once, each on its own",
         {"m.....", "......", "...y..", "......", "......", "......", "......", "......", "...W..", "......", "......",
          "M....Y"},
         {"......", "m.....", "......", "...y..", "......", "......", "......", "......", "...W..", "......", "......",
          "M....Y"}},
        {"resting blocks stay put",
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "..Y...", "..M...",
          "WWYMMW"},
         {"......", "......", "......", "......", "......", "......", "......", "......", "......", "..Y...", "..M...",
          "WWYMMW"}},
    };
    for (const Case& c : cases) {
        game_fill_well(c.before);
        due_step(2);  // becomes 3: a spawn would follow, so keep column 5 free of it
        // Take the newcomer (column 5, row 0) out again before comparing.
        Well after = game_well_rows();
        if (c.before[0][5] == '.') {
            EXPECT_NE(after[0][5], '.') << c.what << ": a block enters column 5";
            // The newcomer's colour is drawn at random, so it cannot be part of the expected well.
            after[0][5] = '.';
        }
        EXPECT_EQ(after, c.after) << c.what;
        // With spawn_col at 0 the next newcomer enters column 5 again, which the check above
        // relies on in the following case.
        spawn_col = 0;
    }
}

TEST_F(GameFall, TheMovedBlockIsPaintedAndItsOldCellErased) {
    game_place(4, 6, 14, true);
    due_step(1);
    const int x = cell_x(4);
    // Both cells are counted in full, the old one black and the new one in colour 14, so a partial
    // erase or a block painted out of place would fail.
    EXPECT_EQ(game_count_colour(x, cell_y(6), x + 36, cell_y(6) + 36, 0), 37 * 37);
    EXPECT_EQ(game_count_colour(x, cell_y(7), x + 36, cell_y(7) + 36, 14), 37 * 37);
}

TEST_F(GameFall, AnEmptyColumnTakesElevenStepsToLand) {
    game_place(1, 0, 15, true);
    // From row 0 to row 11 is eleven moves. The falling flag stays 1 through step 10 and drops to
    // 0 in the step that reaches the bottom, with no extra step needed to settle.
    for (int step = 1; step <= 11; ++step) {
        due_step(1);  // even after the step: no newcomer
        ASSERT_EQ(board[1][static_cast<std::size_t>(step)], 15) << "step " << step;
        EXPECT_EQ(falling[1][static_cast<std::size_t>(step)], step < 11 ? 1 : 0) << "step " << step;
    }
}

TEST_F(GameFall, NewBlocksEnterEverySecondStepFromTheRight) {
    fall_timer = 0;
    // The first step makes the count 2 and brings nothing; the second makes it 3 and brings the
    // first block. Newcomers therefore show up at the even values of the loop counter.
    step_count = 1;
    std::vector<int> entered;
    for (int step = 1; step <= 14; ++step) {
        // A copy of the whole board, compared below to find the column whose top cell was empty
        // before the step and is filled after it.
        const auto before = board;
        // Forty ticks are exactly one fall step at this level, and the timer is back at 0
        // afterwards.
        for (int tick = 0; tick < 40; ++tick) fall_step();
        int column = -1;
        for (int c = 0; c < 6; ++c)
            if (before[static_cast<std::size_t>(c)][0] == 0 && board[static_cast<std::size_t>(c)][0] != 0) column = c;
        entered.push_back(column);
    }
    // One block every other step, from column 5 down to column 0 at step 12, and then column 5
    // again at step 14.
    EXPECT_EQ(entered, (std::vector<int>{-1, 5, -1, 4, -1, 3, -1, 2, -1, 1, -1, 0, -1, 5}));
}

TEST_F(GameFall, NewcomerColourComesFromTheGenerator) {
    // Seeds whose first number lands on the edges of the three colour bands
    // (13 up to 10922, 14 up to 21845, 15 above), worked out by hand from
    // the generator's recurrence.
    struct Case {
        std::uint16_t seed;
        // The first number appears only in the failure message; the test checks the colour that
        // follows from it.
        int first_number, colour;
    };
    // The edges agree with 13 + n * 3 / 32768 in whole numbers: 10922 * 3 = 32766 stays in the
    // first band, while 10923 * 3 = 32769 reaches the second.
    const Case cases[] = {
        {0, 0, 13},         {25449, 10922, 13}, {565, 10923, 14}, {26014, 21845, 14}, {1130, 21846, 15},
        {24884, 32767, 15}, {1, 16838, 14},     {77, 18597, 14},  {4242, 26623, 15},  {65535, 3238, 13},
    };
    for (const Case& c : cases) {
        seed_random(c.seed);
        // The newcomer of the previous case is taken out and spawn_col set back, so that column 5
        // is both due and free for each seed.
        board[5][0] = 0;
        falling[5][0] = 0;
        spawn_col = 0;
        due_step(2);
        EXPECT_EQ(board[5][0], c.colour) << "seed " << c.seed << ", first number " << c.first_number;
        EXPECT_EQ(game_count_colour(cell_x(5), cell_y(0), cell_x(5) + 36, cell_y(0) + 36, c.colour), 37 * 37)
            << "seed " << c.seed;
    }
}

TEST_F(GameFall, SpawningCases) {
    struct Case {
        const char* what;
        int spawn_before, column, row1, falls;
    };
    // The column is spawn_before less one, and 0 wraps to 5. In the last case row 1 already holds
    // colour 14, so the newcomer has nowhere to fall and its flag is 0 from the start.
    const Case cases[] = {
        {"first block of a game goes to column 5", 0, 5, 0, 1},
        {"the column order runs to the left", 3, 2, 0, 1},
        {"column 0 ends the round", 1, 0, 0, 1},
        {"onto a stack reaching row 1 it rests at once", 2, 1, 14, 0},
    };
    for (const Case& c : cases) {
        clear_well();
        board[static_cast<std::size_t>(c.column)][1] = static_cast<std::int16_t>(c.row1);
        spawn_col = static_cast<std::int16_t>(c.spawn_before);
        due_step(2);
        EXPECT_EQ(spawn_col, c.column) << c.what;
        EXPECT_NE(board[static_cast<std::size_t>(c.column)][0], 0) << c.what;
        EXPECT_EQ(falling[static_cast<std::size_t>(c.column)][0], c.falls) << c.what;
        // A stack that reaches row 1 still leaves room for one block, so the game goes on.
        EXPECT_EQ(quit_game, 0) << c.what;
    }
}

TEST_F(GameFall, StepCountWrapsAndKeepsTheAlternation) {
    struct Case {
        int before, after;
        bool spawns;
    };
    // The count is a 16-bit number that runs from 32767 to -32768. The step to -32767 must spawn
    // too, yet in C++ -32767 % 2 is -1, so a test for a remainder of 1 would miss it.
    const Case cases[] = {{1, 2, false},          {2, 3, true},           {32766, 32767, true},
                          {32767, -32768, false}, {-32768, -32767, true}, {-1, 0, false}};
    for (const Case& c : cases) {
        clear_well();
        spawn_col = 0;
        due_step(c.before);
        EXPECT_EQ(step_count, c.after);
        EXPECT_EQ(board[5][0] != 0, c.spawns) << "from " << c.before;
    }
}

TEST_F(GameFall, GameOverOnlyWhenTheDueColumnIsFull) {
    // Column 3 is full to the top; a newcomer due in column 4 still enters.
    for (int r = 0; r < 12; ++r) game_place(3, r, 13);
    // The next column due is 4, beside the full one.
    spawn_col = 5;
    pc.machine.key('x');
    due_step(2);
    EXPECT_EQ(quit_game, 0);
    EXPECT_NE(board[4][0], 0);
    // This pixel is in the empty cell at column 2, row 4, and inside the area the box covers, so
    // black means that no box was drawn.
    EXPECT_EQ(getpixel(300, 200), 0) << "no box";

    // The next is due in column 3: game over, the box stays on screen.
    pc.machine.wait_frames(10);
    pc.machine.key(' ');
    due_step(2);
    // due_step returns only once the scripted key has ended the wait at the box.
    EXPECT_EQ(quit_game, 1);
    // The column moves on even though no block could enter it.
    EXPECT_EQ(spawn_col, 3);
    EXPECT_EQ(board[3][0], 13) << "the well is left as it was";
    // Light at the top left, dark at the bottom right and grey inside, still there after the call
    // has returned.
    EXPECT_EQ(getpixel(190, 160), 15);
    EXPECT_EQ(getpixel(450, 250), 8);
    EXPECT_EQ(getpixel(445, 245), 7);
    EXPECT_EQ(::pc().mouse.hide_depth(), 0);
    game_save_picture("game_over_box");
}

struct JingleCase {
    std::int16_t sound;
    std::vector<std::pair<std::uint64_t, std::uint16_t>> tones;  // offset in us, asked Hz (0 = off)
};
// Lets GoogleTest name the parameter in its output instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const JingleCase& c) { return out << "sound " << c.sound; }

class GameFallJingle : public GameFall, public ::testing::WithParamInterface<JingleCase> {};

TEST_P(GameFallJingle, PlaysOrPassesInSilenceAndThrowsAwayTheKeys) {
    const JingleCase& c = GetParam();
    sound_on = c.sound;
    // Column 5 is the next one due and its top cell is taken, which is enough to end the game. Its
    // falling flag is 0, so the block does not move out of the way during the step.
    board[5][0] = 14;
    spawn_col = 0;
    quit_game = 0;
    ::pc().tones.clear();
    // A key waiting before the box is thrown away; one pressed during the
    // jingle ends the wait as soon as it is over.
    ::pc().keys.push_key('a');
    const std::uint64_t start = pc.machine.now_us();
    // The script is moved up to the present, so that the 300 ms below count from start and the key
    // arrives in the middle of the jingle.
    game_cursor_to_now(pc.machine);
    pc.machine.wait_us(300000);
    pc.machine.key('b');
    due_step(2);
    EXPECT_EQ(quit_game, 1);
    EXPECT_FALSE(::pc().keys.waiting()) << "both keys consumed";
    // Both cases must take 700 ms: with sound off the game pauses for as long as the jingle would
    // last.
    EXPECT_GE(pc.machine.now_us() - start, 700000u);
    EXPECT_LT(pc.machine.now_us() - start, 720000u);
    ASSERT_EQ(::pc().tones.size(), c.tones.size());
    for (std::size_t i = 0; i < c.tones.size(); ++i) {
        // Times are taken relative to the first tone. The silent case expects no tones, so the
        // loop never touches element 0.
        EXPECT_EQ(::pc().tones[i].time_us - ::pc().tones[0].time_us, c.tones[i].first);
        EXPECT_EQ(::pc().tones[i].asked_hz, c.tones[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(GameOver, GameFallJingle,
                         ::testing::Values(JingleCase{1, {{0, 400}, {200000, 200}, {400000, 100}, {700000, 0}}},
                                           JingleCase{0, {}}));

TEST_F(GameFall, GameOverBoxWaitsForAClick) {
    board[5][0] = 14;
    spawn_col = 0;
    sound_on = 0;
    // Pressed during the silent pause, released after it.
    pc.machine.wait_frames(30);
    pc.machine.press();
    pc.machine.wait_frames(30);
    pc.machine.release();
    // The script's cursor is at the moment the release is due, which turns into the earliest frame
    // in which the box may close.
    const std::int64_t release_frame = frame_at(pc.machine.cursor_us());
    due_step(2);
    EXPECT_EQ(quit_game, 1);
    EXPECT_GE(game_frame_now(), release_frame);
}

TEST_F(GameFall, AnArrowDismissingTheBoxLeavesItsScanCodeWaiting) {
    board[5][0] = 14;
    spawn_col = 0;
    sound_on = 0;
    pc.machine.wait_frames(60);
    // An extended key puts two codes in the buffer, a 0 and then the scan code. The box takes only
    // the first.
    pc.machine.extended(scan_left);
    due_step(2);
    EXPECT_EQ(quit_game, 1);
    ASSERT_TRUE(::pc().keys.waiting());
    EXPECT_EQ(read_key(), scan_left) << "the title screen reads it next";
    EXPECT_FALSE(::pc().keys.waiting());
}

TEST(GameFallNoMouse, GameOverLeavesTheMissingMouseAlone) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    new_game();
    const int depth = ::pc().mouse.hide_depth();
    const int driver_calls = ::pc().mouse_driver_calls;
    board[5][0] = 14;
    // A second, falling block makes the step move and paint something as well as end the game, so
    // both paths run without a mouse.
    falling[4][3] = 1;
    board[4][3] = 13;
    // One tick short of the 40 of level 1, and with the count going from 2 to 3 a newcomer is due
    // in the taken column 5.
    fall_timer = 39;
    step_count = 2;
    pc.machine.wait_frames(10);
    pc.machine.key(key_enter);
    fall_step();
    EXPECT_EQ(quit_game, 1);
    EXPECT_EQ(::pc().mouse.hide_depth(), depth);
    EXPECT_EQ(::pc().mouse_driver_calls, driver_calls) << "no call of the missing driver";
}

}  // namespace
