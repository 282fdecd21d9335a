// Whole games, tick by tick, on the headless machine.

#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

// Ticks until quit_game, with a guard that closes the machine far in the
// future so that a game that never ends fails instead of hanging.
int play_until_quit(HeadlessPc& pc, int limit) {
    int ticks = 0;
    try {
        while (quit_game != 1 && ticks < limit) {
            game_tick();
            ++ticks;
        }
    } catch (const QuitRequested&) {
        ADD_FAILURE() << "the game was still waiting when the machine closed, after " << ticks << " ticks";
    }
    (void)pc;
    return ticks;
}

// Level 1, nobody playing: fall steps every 40 ticks, a newcomer at every
// second one (the 2nd, 4th, ...), into columns 5, 4, ..., 0, 5, ... Each
// block has landed long before its column's next, so the 12 blocks of a
// column stack up to its top, the 12th resting at once in row 0. Column 5
// gets its 12th with newcomer 67; newcomer 73 is due in column 5 again and
// finds its top cell taken: game over at fall step 146, the 5840th tick.
constexpr int idle_game_over_tick = 2 * 73 * 40;

TEST(GameSession, AnIdleGameAtLevelOneEndsAtItsTick) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    new_game();
    const std::int64_t first_tick_frame = game_frame_now();
    const std::int64_t box_frame = first_tick_frame + idle_game_over_tick - 1;
    // Dismiss the box a second after it appears; close the machine if the
    // game runs on much longer than it should.
    pc.machine.wait_frames(box_frame + 60);
    pc.machine.key('q');
    pc.machine.wait_frames(600);
    pc.machine.close();

    const int ticks = play_until_quit(pc, 20000);
    EXPECT_EQ(ticks, idle_game_over_tick);
    EXPECT_EQ(score, 0) << "no row completed by chance with this seed";
    // The jingle starts in the frame of the last tick.
    ASSERT_EQ(::pc().tones.size(), 4u);
    EXPECT_EQ(frame_at(::pc().tones[0].time_us), box_frame);
    EXPECT_EQ(::pc().tones[0].asked_hz, 400);
    // The well is full; nothing falls.
    for (const auto& row : game_well_rows()) EXPECT_EQ(row.find_first_of(".mwy"), std::string::npos) << row;
    EXPECT_EQ(spawn_col, 5);
    EXPECT_EQ(step_count % 2 != 0, true) << "a game over leaves step_count odd";
    EXPECT_EQ(fall_timer, 0);

    // The box stays up over the well.
    EXPECT_EQ(getpixel(190, 160), 15);
    EXPECT_EQ(getpixel(450, 160), 15);
    EXPECT_EQ(getpixel(190, 250), 15);
    EXPECT_EQ(getpixel(450, 250), 8);
    EXPECT_EQ(getpixel(189, 200), 6);
    EXPECT_EQ(getpixel(451, 200), 6);
    EXPECT_EQ(game_count_colour(194, 164, 446, 246, 7) > 250 * 80, true);
    EXPECT_NE(getpixel(300, 150), 7) << "blocks above the box";
    game_save_picture("idle_game_over");

    // The next game carries the fall clock: first step after 40 ticks,
    // first block at the 80th.
    new_game();
    EXPECT_EQ(game_well_rows(), std::vector<std::string>(12, "......"));
    for (int tick = 1; tick <= 80; ++tick) {
        game_tick();
        ASSERT_EQ(board[5][0] != 0, tick == 80) << "tick " << tick;
    }
}

TEST(GameSession, AGameEndedWithEscLetsTheNextBlockComeEarly) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    new_game();
    pc.machine.wait_frames(game_frame_now() + 49);
    pc.machine.key(27);
    const int ticks = play_until_quit(pc, 100);
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(step_count, 2);
    EXPECT_EQ(fall_timer, 10);

    // Ten ticks already counted and an even step_count: the first fall step
    // of the next game, 30 ticks in, brings its first block.
    new_game();
    for (int tick = 1; tick <= 30; ++tick) {
        game_tick();
        ASSERT_EQ(board[5][0] != 0, tick == 30) << "tick " << tick;
    }
}

}  // namespace
