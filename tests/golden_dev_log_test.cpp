// The golden developer log: a seeded game of three and a half minutes
// (tests/sessions/golden_game.txt) and the log of every frame and speaker
// change it gives (golden_game.devlog, remade only by
// scripts/make-golden-log.sh). The runner must give it line for line; the
// desktop, the page and Windows are held to the same file by their own
// tests (tests/desktop/test_golden_log.sh, tests/web/test_golden_log.py,
// tests/windows/test_wine_golden_log.sh), so a fault in the runner's own
// picture or sound cannot hide behind a comparison with itself. The file's
// tones are held here to the game's sounds as a player hears them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/runner_process.h"

namespace {

const char* const golden_script = VEKLIJA_SOURCE_DIR "/tests/sessions/golden_game.txt";
const char* const golden_log = VEKLIJA_SOURCE_DIR "/tests/sessions/golden_game.devlog";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "" when equal, else where and how they first part.
std::string first_difference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
    for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
        const std::string w = i < want.size() ? want[i] : "(the end of the log)";
        const std::string g = i < got.size() ? got[i] : "(the end of the log)";
        if (w != g) return "line " + std::to_string(i + 1) + ": golden '" + w + "', runner '" + g + "'";
    }
    return "";
}

struct Tone {
    unsigned long long time_us;
    std::string hz;  // as logged, three decimals
};

std::vector<Tone> tones_of(const std::vector<std::string>& lines) {
    std::vector<Tone> tones;
    for (const std::string& line : lines) {
        unsigned long long t = 0;
        char hz[32];
        if (std::sscanf(line.c_str(), "tone %llu %31s", &t, hz) == 2) tones.push_back({t, hz});
    }
    return tones;
}

// What the speaker sounds for a tone asked in whole hertz: the timer's
// 1193181 Hz clock divided by the whole count that fits.
std::string sounded(int hz) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", hz == 0 ? 0.0 : 1193181.0 / (1193181 / hz));
    return text;
}

std::vector<std::string> sounded(const std::vector<int>& asked) {
    std::vector<std::string> out;
    for (int hz : asked) out.push_back(sounded(hz));
    return out;
}

TEST(GoldenDevLog, TheRunnerGivesTheGoldenLogLineForLine) {
    const std::string script = file_text(golden_script);
    const std::vector<std::string> want = lines_of(file_text(golden_log));
    ASSERT_FALSE(script.empty()) << golden_script;
    ASSERT_GT(want.size(), 1000u) << golden_log;
    const RunnerResult run = run_runner(script, "--dev-log dev.log");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> got = lines_of(file_text(run.dir + "/dev.log"));
    EXPECT_EQ(first_difference(want, got), "") << "(scripts/make-golden-log.sh remakes the golden log, once the "
                                                  "change is known to be right)";
}

// Every tone of the golden game belongs to one of the game's four sounds,
// each run from its first tone to the silence that ends it: a destroy's
// falling sweep, a wiped row's rising one, the level-up's three rising
// notes and the Game Over jingle, the last two timed in milliseconds.
TEST(GoldenDevLog, ItsTonesAreTheGamesSounds) {
    const std::vector<Tone> tones = tones_of(lines_of(file_text(golden_log)));
    ASSERT_FALSE(tones.empty()) << golden_log;
    std::vector<int> destroy, wipe;
    for (int n = 19; n >= 1; --n) destroy.push_back(n * 100);     // 1900 Hz down; the last step's 0 Hz changes nothing
    for (int n = 18; n >= 0; --n) wipe.push_back((19 - n) * 50);  // 50 Hz up; the first step's 0 Hz changes nothing
    destroy.push_back(0);
    wipe.push_back(0);
    const std::vector<std::string> destroy_hz = sounded(destroy), wipe_hz = sounded(wipe),
                                   level_up_hz = sounded({200, 400, 800, 0}),
                                   game_over_hz = sounded({400, 200, 100, 0});
    const std::vector<unsigned long long> level_up_gaps{100000, 100000, 100000}, game_over_gaps{200000, 200000, 300000};

    int destroys = 0, wipes = 0, level_ups = 0, game_overs = 0;
    std::size_t i = 0;
    while (i < tones.size()) {
        std::size_t end = i;
        while (end < tones.size() && tones[end].hz != sounded(0)) ++end;
        ASSERT_LT(end, tones.size()) << "the log ends sounding, at " << tones.back().time_us << " us";
        std::vector<std::string> run;
        std::vector<unsigned long long> gaps;
        for (std::size_t k = i; k <= end; ++k) {
            run.push_back(tones[k].hz);
            if (k > i) gaps.push_back(tones[k].time_us - tones[k - 1].time_us);
        }
        if (run == destroy_hz) {
            ++destroys;
        } else if (run == wipe_hz) {
            ++wipes;
        } else if (run == level_up_hz) {
            EXPECT_EQ(gaps, level_up_gaps) << "the level-up at " << tones[i].time_us << " us";
            ++level_ups;
        } else if (run == game_over_hz) {
            EXPECT_EQ(gaps, game_over_gaps) << "the Game Over jingle at " << tones[i].time_us << " us";
            EXPECT_EQ(end, tones.size() - 1) << "the Game Over jingle is the last sound";
            ++game_overs;
        } else {
            ADD_FAILURE() << "no sound of the game: the " << run.size() << " tones from " << tones[i].time_us
                          << " us, starting " << run.front();
        }
        i = end + 1;
    }
    // The script's play: many destroys, eleven rows (110 points, so one
    // level-up), one Game Over.
    EXPECT_GE(destroys, 40);
    EXPECT_EQ(wipes, 11);
    EXPECT_EQ(level_ups, 1);
    EXPECT_EQ(game_overs, 1);
}

}  // namespace
