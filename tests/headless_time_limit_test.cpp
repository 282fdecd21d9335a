// A program that never ends on the headless PC is stopped at the virtual
// time limit with a failure that says so, in process and in the runner,
// instead of hanging the suite.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/state.h"
#include "platform/pc/emulated_pc.h"
#include "tests/support/game_playfield.h"
#include "tests/support/runner_process.h"

namespace {

// Nobody plays: the idle game fills its well and ends at the 5840th tick
// (game_session_test), then the game-over box waits for a key that never
// comes. Returns the limit that stopped it, rethrown as what gtest reports.
HeadlessTimeLimit idle_game_until_stopped(HeadlessPc& pc) {
    new_game();
    int ticks = 0;
    try {
        while (quit_game != 1) {
            game_tick();
            ++ticks;
        }
    } catch (const HeadlessTimeLimit& limit) {
        EXPECT_EQ(ticks, 2 * 73 * 40 - 1) << "the last tick is the one waiting in the game-over box";
        return limit;
    }
    ADD_FAILURE() << "the game ended by itself after " << ticks << " ticks at " << pc.now_us() << " us";
    return HeadlessTimeLimit(0, 0);
}

TEST(TimeLimit, AGameNobodyPlaysStopsAtThePcsLimitWithAMessageNamingIt) {
    struct Case {
        const char* what;
        std::uint64_t set_us;       // the test's own limit, 0 for the default
        std::uint64_t expected_us;  // the limit the PC applies
        const char* limit_text;     // as the message shows it, in ms
    };
    const Case cases[] = {
        {"the default, an hour", 0, 3600000000ull, "3600000.000 ms"},
        {"a test that needs two hours", 7200000000ull, 7200000000ull, "7200000.000 ms"},
    };
    for (const Case& c : cases) {
        SessionConfig config = HeadlessPc::without_mouse();
        config.time_limit_us = c.set_us;
        HeadlessPc pc(config);
        const HeadlessTimeLimit stop = idle_game_until_stopped(pc);
        EXPECT_EQ(stop.limit_us, c.expected_us) << c.what;
        // Stopped at the first platform call past the limit: within a frame.
        EXPECT_GT(stop.at_us, c.expected_us) << c.what;
        EXPECT_LE(stop.at_us, c.expected_us + 16667) << c.what;
        // The game did end: the well is full and the jingle played.
        for (const auto& row : game_well_rows()) EXPECT_EQ(row.find('.'), std::string::npos) << c.what << ": " << row;
        EXPECT_EQ(::pc().tones.size(), 4u) << c.what;
        // What gtest prints for an exception it does not expect.
        const std::runtime_error& described = stop;
        const std::string message = described.what();
        EXPECT_NE(message.find(std::string("virtual time limit of ") + c.limit_text), std::string::npos) << message;
        EXPECT_NE(message.find(" at " + std::to_string(stop.at_us / 1000) + "."), std::string::npos) << message;
    }
}

// The runner on a script that starts a game and then waits longer than the
// limit: the game never ends, the runner stops it with exit code 3 and says
// when, with no close of the window ever reached.
TEST(TimeLimit, TheRunnerStopsAGameThatNeverEndsWithExitCodeThree) {
    struct Case {
        const char* args;
        const char* script;
        double limit_ms;
    };
    const Case cases[] = {
        {"", "mouse none\nwait 30\nkey g\nwait 216000\n", 3600000},  // the default hour
        {"--max-seconds 200", "mouse none\nwait 30\nkey g\nwait 100000\n", 200000},
    };
    const std::string said = "veklija-headless: stopped at the time limit, ";
    for (const Case& c : cases) {
        const RunnerResult r = run_runner(c.script, c.args);
        EXPECT_EQ(r.exit_code, 3) << c.args << "\n" << r.err;
        ASSERT_EQ(r.err.rfind(said, 0), 0u) << c.args << "\n" << r.err;
        const std::size_t unit = r.err.find(" ms of virtual time\n");
        ASSERT_NE(unit, std::string::npos) << r.err;
        // At the first platform call past the limit: within a frame of it.
        const double at_ms = std::stod(r.err.substr(said.size(), unit - said.size()));
        EXPECT_GT(at_ms, c.limit_ms) << r.err;
        EXPECT_LE(at_ms, c.limit_ms + 16.667) << r.err;
    }
}

}  // namespace
