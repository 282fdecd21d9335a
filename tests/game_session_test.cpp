// Whole games, tick by tick, on the headless machine.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless/session.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "shell/program.h"
#include "shell/state_report.h"
#include "tests/support/game_playfield.h"
#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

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
    // The jingle starts at the start of the last tick's frame: the tick's
    // few polls (keys, mouse, keys again) take no time, as on the PC.
    ASSERT_EQ(::pc().tones.size(), 4u);
    EXPECT_EQ(::pc().tones[0].time_us, frame_start_us(box_frame));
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
    EXPECT_GT(game_count_colour(194, 164, 446, 246, 7), 200 * 60);
    EXPECT_GT(game_count_colour(210, 170, 440, 240, 0), 500) << "the text";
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
    pc.machine.key(key_esc);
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

// The same idle game through the real program: a key on the title screen
// at frame 30 starts it, so its first tick runs in frame 30 and the box
// comes in frame 30 + 5839. Dumps just before and after, then a key back to
// the title screen and Esc to leave.
TEST(GameSession, TheProgramPlaysAnIdleGameToItsEnd) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "veklija-game-session";
    std::filesystem::create_directories(dir);
    const std::string before = (dir / "before.json").string(), after = (dir / "after.json").string();
    const std::string shot = (dir / "over.png").string(), title = (dir / "title.png").string();
    const std::string text = "mouse none\nwait 30\nkey g\nwait 5838\nstate " + before + "\nwait 2\nstate " + after +
                             "\nshot " + shot + "\nwait 60\nkey q\nwait 30\nshot " + title + "\nkey Esc\nwait 30\n";
    const ParsedScript parsed = parse_script(text);
    ASSERT_TRUE(parsed.errors.empty());
    SessionHooks hooks;
    hooks.program = veklija_main;
    hooks.state_members = game_state_members;
    EXPECT_EQ(run_session(parsed.script, 600000000u, hooks), 0);

    const std::string json_before = file_text(before), json_after = file_text(after);
    EXPECT_EQ(json_value(json_before, "spawn_col"), "0");
    EXPECT_EQ(json_value(json_before, "fall_timer"), "38");
    EXPECT_EQ(json_value(json_after, "spawn_col"), "5") << "newcomer 73 was due in column 5";
    EXPECT_EQ(json_value(json_after, "fall_timer"), "0");
    EXPECT_EQ(json_value(json_after, "score"), "0");
    const std::vector<double> cells = json_numbers(json_value(json_after, "board"));
    ASSERT_EQ(cells.size(), 72u);
    for (double cell : cells) EXPECT_GE(cell, 13);

    const PalettedPng over = read_paletted_png(shot);
    ASSERT_EQ(over.width, 640);
    EXPECT_EQ(over.at(190, 160), 15);
    EXPECT_EQ(over.at(450, 250), 8);
    EXPECT_EQ(over.at(445, 245), 7);
    const PalettedPng back = read_paletted_png(title);
    ASSERT_EQ(back.width, 640);
    EXPECT_NE(back.indices, over.indices) << "the title screen repainted the display";
    std::filesystem::remove_all(dir);
}

}  // namespace
