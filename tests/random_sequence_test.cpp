// The random generator's exact sequence, and the block colours a seeded game
// shows from it. The numbers below were worked out by hand from the
// generator's recurrence (state = state * 1103515245 + 12345, modulo 2^32;
// each number is bits 16..30 of the new state), not by running it, so that
// the sequence, and with it every recorded game, cannot drift unnoticed.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

struct SeedCase {
    std::uint16_t seed;
    const char* what;
    std::vector<int> first;
};

// The seed of a game on the test machine and in a runner script without a
// "clock" line: the low 16 bits of 1000000 seconds.
constexpr std::uint16_t default_game_seed = 16960;

TEST(RandomSequence, FirstNumbersOfEachSeed) {
    const SeedCase cases[] = {
        {0, "zero", {0, 21468, 9988, 22117, 3498, 16927, 16045, 19741, 12122, 8410}},
        {1, "one", {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}},
        {4242, "a mid value", {26623, 32318, 19077, 32266, 1065, 23368, 6215, 14233, 27880, 17648}},
        {32768, "the top bit alone", {10038, 8464, 1374, 5613, 12745, 28187, 26671, 15534, 14049, 20510}},
        {65535, "the largest seed", {3238, 11170, 25403, 26479, 27206, 17979, 30333, 23648, 11885, 4167}},
        {default_game_seed, "a seeded game's", {4555, 26705, 12569, 1223, 2716, 2019, 19305, 30748, 9663, 14417}},
    };
    HeadlessPc pc;
    for (const SeedCase& c : cases) {
        seed_random(c.seed);
        std::vector<int> drawn;
        for (std::size_t i = 0; i < c.first.size(); ++i) drawn.push_back(next_random());
        EXPECT_EQ(drawn, c.first) << "seed " << c.seed << " (" << c.what << ")";
    }
}

TEST(RandomSequence, ASeedRestartsTheSequenceFromItsFirstNumber) {
    HeadlessPc pc;
    seed_random(1);
    for (int i = 0; i < 50; ++i) next_random();
    seed_random(1);
    EXPECT_EQ(next_random(), 16838);
    EXPECT_EQ(next_random(), 5758);
}

TEST(RandomSequence, NewGameSeedsWithTheClocksLowSixteenBits) {
    struct Case {
        std::uint32_t wall_seconds;
        std::vector<int> first;
    };
    const Case cases[] = {
        {1000000u, {4555, 26705, 12569, 1223}},             // seed 16960
        {1000000u + 0x10000u, {4555, 26705, 12569, 1223}},  // the same low bits
        {1766361600u, {26182, 31512, 28349, 22244}},        // seed 35328
    };
    for (const Case& c : cases) {
        SessionConfig config;
        config.wall_seconds = c.wall_seconds;
        HeadlessPc pc(config);
        next_random();  // whatever came before, new_game restarts the sequence
        new_game();
        std::vector<int> drawn;
        for (std::size_t i = 0; i < c.first.size(); ++i) drawn.push_back(next_random());
        EXPECT_EQ(drawn, c.first) << "clock at " << c.wall_seconds << " s";
    }
}

// An idle game at level 1 on the test machine's clock: a newcomer every 80
// ticks, into columns 5, 4, ..., 0, 5, ... Each colour is 13 + 3n / 32768 of
// the generator's next number n from seed 16960.
TEST(RandomSequence, TheFirstBlocksOfASeededGameHaveTheirColours) {
    HeadlessPc pc(HeadlessPc::without_mouse());
    new_game();
    struct Entry {
        int column, colour;
        bool operator==(const Entry&) const = default;
    };
    const std::vector<Entry> expected = {
        {5, 13}, {4, 15}, {3, 14}, {2, 13}, {1, 13}, {0, 13},  // 4555, 26705, 12569, 1223, 2716, 2019
        {5, 14}, {4, 15}, {3, 13}, {2, 14}, {1, 13}, {0, 13},  // 19305, 30748, 9663, 14417, ...
    };
    std::vector<Entry> entered;
    std::vector<int> painted;
    for (int tick = 1; tick <= 80 * static_cast<int>(expected.size()); ++tick) {
        const auto before = board;
        game_tick();
        for (int c = 0; c < 6; ++c) {
            const auto col = static_cast<std::size_t>(c);
            if (before[col][0] != 0 || board[col][0] == 0) continue;
            entered.push_back({c, board[col][0]});
            painted.push_back(getpixel(cell_x(c) + 18, cell_y(0) + 18));
            EXPECT_EQ(tick % 80, 0) << "a newcomer at tick " << tick;
        }
    }
    ASSERT_EQ(entered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entered[i].column, expected[i].column) << "newcomer " << i + 1;
        EXPECT_EQ(entered[i].colour, expected[i].colour) << "newcomer " << i + 1;
        EXPECT_EQ(painted[i], expected[i].colour) << "newcomer " << i + 1 << " as painted";
    }
}

// The same idle game to its end: the 72 newcomers fill the well, the first
// six along the bottom row (column 5 first), and no row happens to be of one
// colour. This is the well the Game Over box stands over.
TEST(RandomSequence, ASeededIdleGameEndsWithItsWell) {
    SessionConfig config = HeadlessPc::without_mouse();
    config.time_limit_us = 600000000u;  // ten minutes: a box never dismissed fails, not hangs
    HeadlessPc pc(config);
    new_game();
    const int game_over_tick = 2 * 73 * 40;
    pc.machine.wait_frames(game_frame_now() + game_over_tick + 60);
    pc.machine.key('q');
    int ticks = 0;
    try {
        while (quit_game != 1 && ticks < game_over_tick + 100) {
            game_tick();
            ++ticks;
        }
    } catch (const HeadlessTimeLimit& limit) {
        ADD_FAILURE() << "tick " << ticks + 1 << " was still waiting at " << limit.at_us << " us";
    }
    EXPECT_EQ(ticks, game_over_tick);
    EXPECT_EQ(game_well_rows(), (std::vector<std::string>{
                                    "MYWYMY", "MMYYWM", "MYWMMM", "MYWMYW", "YWYWYM", "WWWWMM",  //
                                    "WWMYMM", "MWWYWW", "YWMYWY", "MWYYWY", "MMYMWY", "MMMYWM",  //
                                }));
    EXPECT_EQ(score, 0);
}

}  // namespace
