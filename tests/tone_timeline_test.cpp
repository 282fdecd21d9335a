// The speaker's whole timeline through a seeded game: a player at the
// keyboard destroys blocks to make the bottom row one colour until the level
// rises, then leaves the well to fill up. Every tick's tone changes must be
// exactly the sounds of what the game did in that tick, in the order it did
// them (a destroy, then each wiped row with the level-up after the row that
// reached a hundred points, then the game over), each with its exact speaker
// counts and timing, and nothing else.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/pc/dos_key_codes.h"
#include "tests/support/game_playfield.h"
#include "tests/support/tone_sequences.h"

namespace {

// What one tick did, as the game's state shows it.
struct TickEvents {
    int tick = 0;
    bool destroyed = false;
    int rows = 0;
    std::vector<bool> level_up_after_row;
    bool game_over = false;
    bool operator==(const TickEvents&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TickEvents& e) {
    return out << "tick " << e.tick << ": destroy " << e.destroyed << ", rows " << e.rows << ", game over "
               << e.game_over;
}

// The resting run at the bottom of column c: how many blocks stand on the
// bottom row without a gap, and how deep in it (counted from the bottom)
// the first one of `colour` lies, -1 for none.
struct Run {
    int length = 0;
    int depth = -1;
};

Run run_of(int c, int colour) {
    const auto col = static_cast<std::size_t>(c);
    Run run;
    for (int r = 11; r >= 0; --r) {
        const auto row = static_cast<std::size_t>(r);
        if (board[col][row] == 0 || falling[col][row] != 0) break;
        if (board[col][row] == colour && run.depth < 0) run.depth = run.length;
        ++run.length;
    }
    return run;
}

// The player's next key. The bottom row is being made of the colour that
// needs the fewest destroys; the player walks the cursor (one arrow a tick)
// to the bottom block of a column whose bottom is of another colour and
// destroys it, unless a column has grown too tall. `destroys` tells an Enter on a block the rules let go
// (occupied, resting, a Vek point to spend).
struct Key {
    std::uint8_t code = 0;
    bool extended = false;
    bool destroys = false;
};

Key players_key() {
    int best_colour = 13, best_cost = std::numeric_limits<int>::max();
    for (int colour = 13; colour <= 15; ++colour) {
        int cost = 0;
        for (int c = 0; c < 6; ++c) {
            const Run run = run_of(c, colour);
            cost += run.depth >= 0 ? run.depth : run.length + 3;
        }
        if (cost < best_cost) {
            best_cost = cost;
            best_colour = colour;
        }
    }
    if (vek_points < 1) return {};
    // A column grown to row 3 or above loses its top block first, so that
    // the well does not fill while the bottom row waits for a colour.
    int target = -1, target_row = 11;
    for (int c = 0; c < 6 && target < 0; ++c) {
        const int length = run_of(c, 0).length;
        if (length >= 9) {
            target = c;
            target_row = 12 - length;
        }
    }
    for (int c = 0; c < 6 && target < 0; ++c) {
        const Run run = run_of(c, best_colour);
        if (run.length > 0 && run.depth != 0) target = c;
    }
    if (target < 0) return {};
    if (cursor_row < target_row) return {scan_down, true, false};
    if (cursor_row > target_row) return {scan_up, true, false};
    if (cursor_col < target) return {scan_right, true, false};
    if (cursor_col > target) return {scan_left, true, false};
    return {key_enter, false, true};
}

struct PlayedGame {
    std::vector<TickEvents> events;  // the ticks that did something
    int destroys = 0, rows = 0, level_ups = 0, game_overs = 0;
};

// Twenty minutes of virtual time: far more than the game needs.
SessionConfig limited() {
    SessionConfig config = HeadlessPc::without_mouse();
    config.time_limit_us = 1200000000u;
    return config;
}

// Plays the seeded game; with `check_tones` each tick's tone changes are
// held against its events as the tick ends.
PlayedGame play(HeadlessPc& pc, bool check_tones) {
    PlayedGame game;
    new_game();
    const auto& tones = ::pc().tones;
    std::size_t at = 0;
    std::uint64_t next_idle_key_us = 0;
    for (int tick = 1; quit_game != 1; ++tick) {
        if (tick > 40000) {
            ADD_FAILURE() << "the game did not end, score " << score;
            break;
        }
        game_cursor_to_now(pc.machine);
        const bool playing = level == 1;
        Key key;
        if (playing) {
            key = players_key();
            if (key.code != 0) key.extended ? pc.machine.extended(key.code) : pc.machine.key(key.code);
        } else {
            // Hands off: a key every 100 ms, which a tick reads and ignores
            // and which ends the Game Over box once its jingle is over.
            if (next_idle_key_us == 0) next_idle_key_us = pc.now_us();
            while (next_idle_key_us < pc.now_us() + 2000000) {
                pc.machine.wait_us(next_idle_key_us - pc.machine.cursor_us());
                pc.machine.key('x');
                next_idle_key_us += 100000;
            }
        }

        const int score_before = score, level_before = level, vek_before = vek_points;
        const std::uint64_t start = pc.now_us();
        try {
            game_tick();
        } catch (const HeadlessTimeLimit&) {
            ADD_FAILURE() << "tick " << tick << " still waiting at the time limit, score " << score << ", level "
                          << level << (playing ? ", while playing" : "") << ", vek " << vek_points;
            for (const std::string& row : game_well_rows()) ADD_FAILURE() << row;
            return game;
        }

        TickEvents e;
        e.tick = tick;
        e.destroyed = key.destroys;
        e.rows = (score - score_before) / 10;
        for (int k = 1; k <= e.rows; ++k) e.level_up_after_row.push_back((score_before + 10 * k) % 100 == 0);
        e.game_over = quit_game == 1;
        int level_ups = 0;
        for (bool up : e.level_up_after_row) level_ups += up ? 1 : 0;
        EXPECT_EQ(level - level_before, level_ups) << e;
        if (e.destroyed && e.rows == 0) {
            EXPECT_EQ(vek_points, vek_before - 1) << e << ": a point spent";
        }

        std::vector<const ToneSequence*> sounds;
        if (e.destroyed) sounds.push_back(&destroy_sweep);
        for (bool up : e.level_up_after_row) {
            sounds.push_back(&row_wipe_sweep);
            if (up) sounds.push_back(&level_up_jingle);
        }
        if (e.game_over) sounds.push_back(&game_over_jingle_tones);
        if (check_tones) {
            std::uint64_t from = start;
            for (const ToneSequence* sound : sounds) {
                std::uint64_t end = 0;
                const ::testing::AssertionResult matched = tone_sequence_at(tones, at, *sound, from, end);
                if (!matched) {
                    ADD_FAILURE() << e << ": " << matched.message();
                    return game;
                }
                from = end;
            }
            if (at != tones.size()) {
                ADD_FAILURE() << e << ": " << tones.size() - at << " tone changes beyond its sounds, the first "
                              << tones[at].asked_hz << " Hz at " << tones[at].time_us << " us";
                return game;
            }
        }
        if (!sounds.empty()) game.events.push_back(e);
        game.destroys += e.destroyed ? 1 : 0;
        game.rows += e.rows;
        game.level_ups += level_ups;
        game.game_overs += e.game_over ? 1 : 0;
    }
    return game;
}

TEST(ToneTimeline, ASeededGameSoundsExactlyItsEvents) {
    HeadlessPc pc(limited());
    const PlayedGame game = play(pc, true);
    EXPECT_GE(game.destroys, 10);
    EXPECT_GE(game.rows, 10);
    EXPECT_EQ(game.level_ups, 1);
    EXPECT_EQ(game.game_overs, 1);
    ASSERT_FALSE(game.events.empty());
    EXPECT_TRUE(game.events.back().game_over) << "the game over is the last sound";
    EXPECT_FALSE(::pc().speaker.sounding());
    std::size_t sounds = 0;
    for (const TickEvents& e : game.events)
        sounds += (e.destroyed ? 1 : 0) + e.level_up_after_row.size() + (e.game_over ? 1 : 0);
    const std::size_t changes = 20 * (game.destroys + game.rows) + 4 * (game.level_ups + game.game_overs);
    EXPECT_EQ(::pc().tones.size(), changes) << sounds << " sounds";
}

TEST(ToneTimeline, WithTheSoundOffTheSameGameIsSilent) {
    PlayedGame heard, silent;
    {
        HeadlessPc pc(limited());
        heard = play(pc, false);
    }
    HeadlessPc pc(limited());
    sound_on = 0;
    silent = play(pc, false);
    EXPECT_EQ(silent.events, heard.events) << "the same game, tick for tick";
    EXPECT_EQ(silent.level_ups, 1);
    EXPECT_EQ(silent.game_overs, 1);
    EXPECT_TRUE(::pc().tones.empty());
}

}  // namespace
