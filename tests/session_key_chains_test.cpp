// An extended key arrives as two codes, 0 and its scan code, and every
// reader but the game's tick takes one code at a time: the 0 acts where it
// is read and the scan code goes on to whoever reads next. These runs follow
// such keys through the real program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace {

double number(const std::string& json, const std::string& name) {
    const auto values = json_numbers(json_value(json, name));
    return values.empty() ? -999 : values.front();
}

int blocks_on_board(const std::string& json) {
    int n = 0;
    for (double v : json_numbers(json_value(json, "board"))) n += v != 0;
    return n;
}

// What a shot shows, told apart by a few pixels of its panels.
std::string screen_shown(const PalettedPng& shot) {
    if (shot.indices.empty()) return "no shot";
    if (shot.at(45, 460) == 7 && shot.at(300, 20) == 14) return "instructions page 1 or 2";
    if (shot.at(300, 20) == 7) return "instructions page 3";
    if (shot.at(45, 400) == 7 && shot.at(45, 420) == 14) return "options";
    if (shot.at(5, 5) == 14 && shot.at(300, 250) == 5) return "title";
    if (shot.at(5, 5) == 6 && shot.at(195, 240) == 7 && shot.at(440, 240) == 7) return "game over or pause box";
    if (shot.at(5, 5) == 6) return "playfield";
    return "something else";
}

struct Session {
    RunnerResult result;
    std::string state(const char* name) const { return file_text(result.dir + "/" + name); }
    std::string shown(const char* name) const { return screen_shown(read_paletted_png(result.dir + "/" + name)); }
    bool exists(const char* name) const { return std::filesystem::exists(result.dir + "/" + name); }
};

Session run(const std::string& script) {
    Session r{run_runner("mouse none\n" + script)};
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    return r;
}

// Level 6 from the options, then a game left alone until its well is full
// and the Game Over box waits.
const std::string until_game_over = R"(wait 5
key o
type lllll
key q
wait 5
key Enter
wait 3000
shot over.png
state over.json
)";

}  // namespace

TEST(SessionKeyChains, AnArrowOnTheTitleStartsAGameWhoseFirstTickIgnoresTheScanCode) {
    const Session by_arrow = run("wait 5\nkey Down\nwait 10\nstate game.json\nshot game.png\n");
    const Session by_letter = run("wait 5\nkey x\nwait 10\nstate game.json\n");
    const Session letter_then_arrow = run("wait 5\nkey x\nwait 5\nkey Down\nwait 5\nstate game.json\n");
    EXPECT_EQ(by_arrow.shown("game.png"), "playfield");
    const std::string a = by_arrow.state("game.json"), b = by_letter.state("game.json");
    EXPECT_EQ(number(a, "quit_game"), 0);
    EXPECT_EQ(json_value(a, "keys_waiting"), "[]");
    EXPECT_EQ(number(a, "cursor_row"), number(b, "cursor_row"));
    EXPECT_EQ(number(a, "cursor_col"), number(b, "cursor_col"));
    // Read whole by the game, the same key does move the cursor.
    EXPECT_EQ(number(letter_then_arrow.state("game.json"), "cursor_row"), number(b, "cursor_row") + 1);
}

struct DismissCase {
    const char* key;    // script line that dismisses the box
    const char* shown;  // what the next shot shows
    bool still_running;
};
std::ostream& operator<<(std::ostream& out, const DismissCase& c) { return out << '"' << c.key << '"'; }

class SessionKeyChainsGameOver : public ::testing::TestWithParam<DismissCase> {};

TEST_P(SessionKeyChainsGameOver, AnExtendedKeyDismissingTheBoxActsOnTheTitleScreen) {
    const DismissCase& c = GetParam();
    const Session r = run(until_game_over + c.key + "\nwait 30\nshot after.png\nstate after.json\n");
    ASSERT_EQ(r.shown("over.png"), "game over or pause box") << "the well did not fill in time";
    EXPECT_EQ(number(r.state("over.json"), "quit_game"), 0);
    EXPECT_EQ(r.shown("after.png"), c.shown);
    EXPECT_EQ(r.exists("after.json"), c.still_running);
    if (!c.still_running) return;
    const std::string after = r.state("after.json");
    EXPECT_EQ(json_value(after, "keys_waiting"), "[]");
    if (std::string(c.shown) == "playfield") {
        // A new game, at once: the well is as good as empty again.
        EXPECT_EQ(number(after, "quit_game"), 0);
        EXPECT_LE(blocks_on_board(after), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ScanCodesAndNamedKeys, SessionKeyChainsGameOver,
                         ::testing::ValuesIn(std::vector<DismissCase>{
                             {"scan 73", "instructions page 1 or 2", true},  // PgUp: 73 is 'I'
                             {"key PgUp", "instructions page 1 or 2", true},
                             {"key End", "options", true},     // End: 79 is 'O'
                             {"key Down", "playfield", true},  // 80: any other key starts a game
                             {"key Left", "playfield", true},
                             {"scan 27", "no shot", false},  // 27 is Esc: the program ends
                         }));

TEST(SessionKeyChains, AnArrowOnAnInstructionsPageLeavesTwoPages) {
    const Session r = run(R"(wait 5
key i
wait 5
shot page1.png
key Down
wait 10
shot page3.png
state page3.json
key a
wait 10
shot title.png
)");
    EXPECT_EQ(r.shown("page1.png"), "instructions page 1 or 2");
    EXPECT_EQ(r.shown("page3.png"), "instructions page 3");
    EXPECT_EQ(json_value(r.state("page3.json"), "keys_waiting"), "[]");
    EXPECT_EQ(r.shown("title.png"), "title");
}

TEST(SessionKeyChains, AnArrowOnTheLastPageStartsAGame) {
    const Session r = run("wait 5\nkey i\ntype ab\nwait 5\nkey Right\nwait 10\nshot game.png\nstate game.json\n");
    EXPECT_EQ(r.shown("game.png"), "playfield");
    EXPECT_EQ(number(r.state("game.json"), "quit_game"), 0);
}

TEST(SessionKeyChains, AnExtendedKeyClosesTheOptionsAndActsOnTheTitleScreen) {
    struct Case {
        const char* key;
        const char* shown;
    };
    const Case cases[] = {
        {"key Down", "playfield"},
        {"key Up", "playfield"},
        {"key F1", "playfield"},
        {"key End", "options"},  // closes, and 79 opens it again
        {"key PgUp", "instructions page 1 or 2"},
    };
    for (const Case& c : cases) {
        const Session r = run(std::string("wait 5\nkey o\nwait 5\nkey l\nwait 5\n") + c.key +
                              "\nwait 10\nshot after.png\nstate after.json\n");
        EXPECT_EQ(r.shown("after.png"), c.shown) << c.key;
        const std::string after = r.state("after.json");
        EXPECT_EQ(json_value(after, "keys_waiting"), "[]") << c.key;
        EXPECT_EQ(number(after, "start_level"), 2) << c.key;
        if (std::string(c.shown) == "playfield") {
            EXPECT_EQ(number(after, "level"), 2) << c.key;
        }
    }
}
