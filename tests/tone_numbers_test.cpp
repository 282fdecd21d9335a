// Every sound the game makes, played by the real game code on the test
// machine, against its exact speaker counts and timing
// (tests/support/tone_sequences.h).

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/dos_key_codes.h"
#include "screens/screens.h"
#include "shell/sound_check.h"
#include "tests/support/game_playfield.h"
#include "tests/support/tone_sequences.h"

namespace {

// A minute of virtual time at most: a sound that never ends fails the test
// (HeadlessTimeLimit) instead of hanging it.
SessionConfig limited(SessionConfig config) {
    config.time_limit_us = 60000000u;
    return config;
}

class ToneNumbers : public ::testing::Test {
protected:
    HeadlessPc pc{limited(HeadlessPc::without_mouse())};
    void SetUp() override {
        new_game();
        ::pc().tones.clear();
    }
    // One game tick, with `key` pressed as it starts (0 for none); answers
    // when the tick started.
    std::uint64_t tick(std::uint8_t key = 0) {
        game_cursor_to_now(pc.machine);
        if (key != 0) pc.machine.key(key);
        const std::uint64_t start = pc.now_us();
        try {
            game_tick();
        } catch (const HeadlessTimeLimit& limit) {
            ADD_FAILURE() << "the tick started at " << start << " us was still waiting at " << limit.at_us << " us";
        }
        return start;
    }
    // The tone timeline is exactly these sounds, one after the other, the
    // first started at `start_us`, each next one where the last fell silent.
    void expect_timeline(std::uint64_t start_us, const std::vector<const ToneSequence*>& sounds) {
        const auto& tones = ::pc().tones;
        std::size_t at = 0;
        std::uint64_t from = start_us;
        for (const ToneSequence* sound : sounds) {
            std::uint64_t end = 0;
            ASSERT_TRUE(tone_sequence_at(tones, at, *sound, from, end));
            from = end;
        }
        EXPECT_EQ(at, tones.size()) << "changes after the last sound";
        EXPECT_FALSE(::pc().speaker.sounding());
    }
};

TEST_F(ToneNumbers, DestroyingABlock) {
    game_place(0, 0, 14);  // under the cursor new_game leaves at (0, 0)
    const std::uint64_t start = tick(key_enter);
    EXPECT_EQ(board[0][0], 0);
    expect_timeline(start, {&destroy_sweep});
    EXPECT_EQ(pc.now_us(), frame_start_us(frame_at(start) + 11)) << "ten frames of sweep, then the tick's retrace";
}

TEST_F(ToneNumbers, WipingARow) {
    for (int c = 0; c < 6; ++c) game_place(c, 11, 15);
    const std::uint64_t start = tick();
    EXPECT_EQ(score, 10);
    expect_timeline(start, {&row_wipe_sweep});
}

TEST_F(ToneNumbers, TheRowThatReachesAHundredPlaysTheLevelUp) {
    score = 90;
    for (int c = 0; c < 6; ++c) game_place(c, 11, 13);
    const std::uint64_t start = tick();
    EXPECT_EQ(level, 2);
    expect_timeline(start, {&row_wipe_sweep, &level_up_jingle});
}

// Two rows complete at once, the first reaching 100 points: the second wipe
// starts 300 ms after a retrace, in the middle of a frame, and its sweep
// still steps on the retraces.
TEST_F(ToneNumbers, TwoRowsWithALevelUpBetween) {
    score = 90;
    for (int c = 0; c < 6; ++c) {
        game_place(c, 10, 14);
        game_place(c, 11, 15);
    }
    const std::uint64_t start = tick();
    EXPECT_EQ(score, 110);
    EXPECT_EQ(level, 2);
    expect_timeline(start, {&row_wipe_sweep, &level_up_jingle, &row_wipe_sweep});
}

TEST_F(ToneNumbers, DestroyThenTheRowItCompletes) {
    // The white block under the cursor at the bottom of column 0 goes, the
    // magenta one above drops into the row, and the row is wiped in the same
    // tick.
    for (int c = 1; c < 6; ++c) game_place(c, 11, 13);
    game_place(0, 10, 13);
    game_place(0, 11, 15);
    cursor_row = 11;
    redraw_cursor();
    const std::uint64_t start = tick(key_space);
    EXPECT_EQ(score, 10);
    expect_timeline(start, {&destroy_sweep, &row_wipe_sweep});
}

TEST_F(ToneNumbers, GameOver) {
    board[5][0] = 14;  // the column the next newcomer is due in is full
    spawn_col = 0;
    step_count = 2;
    fall_timer = static_cast<std::int16_t>(fall_delay - 1);
    game_cursor_to_now(pc.machine);
    pc.machine.wait_us(800000);
    pc.machine.key('x');  // dismisses the box after the jingle
    const std::uint64_t start = tick();
    EXPECT_EQ(quit_game, 1);
    expect_timeline(start, {&game_over_jingle_tones});
}

TEST_F(ToneNumbers, WithTheSoundOffNothingSounds) {
    sound_on = 0;
    score = 90;
    for (int c = 1; c < 6; ++c) game_place(c, 11, 13);
    game_place(0, 10, 13);
    game_place(0, 11, 15);
    cursor_row = 11;
    redraw_cursor();
    tick(key_enter);
    EXPECT_EQ(level, 2) << "destroy, wipe and level-up all happened";
    board[5][0] = 14;
    spawn_col = 0;
    step_count = 2;
    fall_timer = static_cast<std::int16_t>(fall_delay - 1);
    game_cursor_to_now(pc.machine);
    pc.machine.wait_us(800000);
    pc.machine.key('x');
    const std::uint64_t start = tick();
    EXPECT_EQ(quit_game, 1);
    EXPECT_GE(pc.now_us() - start, 700000u) << "the silent pause of the game over";
    EXPECT_TRUE(::pc().tones.empty());
}

// The developer's speaker check: 100 ms of silence, the game-over jingle,
// 300 ms of silence; it prints each change as "tone TIME_US HZ", the speaker's
// own frequency (1193181 / count) to three places.
TEST(ToneNumbersCheck, TheSoundCheckPlaysTheGameOverJingle) {
    HeadlessPc pc(limited(HeadlessPc::without_mouse()));
    sound_on = 0;  // the check plays whatever the option says
    const std::uint64_t start = pc.now_us();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(sound_check(), 0);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    std::uint64_t end = 0;
    std::size_t at = 0;
    ASSERT_TRUE(tone_sequence_at(::pc().tones, at, game_over_jingle_tones, start + 100000, end));
    EXPECT_EQ(at, ::pc().tones.size());
    EXPECT_EQ(pc.now_us(), end + 300000);
    auto line = [&](std::uint64_t offset_us, const char* hz) {
        return "tone " + std::to_string(start + offset_us) + " " + hz + "\n";
    };
    EXPECT_EQ(printed,
              line(100000, "400.128") + line(300000, "200.030") + line(500000, "100.007") + line(800000, "0.000"));
}

// The options dialog makes no sound of its own: its keys and presses are
// silent whichever way they turn the sound. What it leaves in "Sound:" is
// what the next game's destroy plays, or does not.
TEST(ToneNumbersOptions, TheDialogIsSilentAndItsSoundOptionRulesTheGame) {
    for (const int toggles : {1, 2}) {
        HeadlessPc pc(limited({}));
        pc.machine.wait_frames(2);
        pc.machine.key('S');
        pc.machine.wait_frames(2);
        pc.machine.click(380, 255);  // the "Sound:" indicator
        for (int i = 0; i < toggles; ++i) {
            pc.machine.wait_frames(2);
            pc.machine.key('s');
        }
        pc.machine.wait_frames(2);
        pc.machine.key(key_esc);
        options_dialog();
        EXPECT_EQ(sound_on, toggles == 1 ? 0 : 1) << toggles << " more presses of S";
        EXPECT_TRUE(::pc().tones.empty()) << "the dialog sounded";

        new_game();
        game_place(0, 0, 13);
        game_cursor_to_now(pc.machine);
        pc.machine.key(key_enter);
        const std::uint64_t start = pc.now_us();
        game_tick();
        EXPECT_EQ(board[0][0], 0);
        if (sound_on == 0) {
            EXPECT_TRUE(::pc().tones.empty()) << "a destroy with the sound off";
        } else {
            std::size_t at = 0;
            std::uint64_t end = 0;
            EXPECT_TRUE(tone_sequence_at(::pc().tones, at, destroy_sweep, start, end));
            EXPECT_EQ(at, ::pc().tones.size());
        }
    }
}

}  // namespace
