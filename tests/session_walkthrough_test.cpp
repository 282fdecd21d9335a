// Whole runs of the real program through the headless runner: a player's
// walk through every screen, and the options' effect on the next game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace {

// Drives the real program with scripts through run_runner, then judges each run by what it left
// behind: pictures, JSON dumps of the state, the exit code and the error text. The helpers pull
// single numbers out of a dump, with impossible values in place of missing ones, and compare whole
// pictures by their palette indices. The order within a script matters, because a dump due after
// the program has ended is not written.
double number(const std::string& json, const std::string& name) {
    const auto values = json_numbers(json_value(json, name));
    return values.empty() ? -999 : values.front();
}

// Entries are counted from 0. A list that is too short gives -1, which matches none of the
// expected colours, so a missing palette fails the test instead of reading past the end.
double palette_entry(const std::string& json, std::size_t entry) {
    const auto values = json_numbers(json_value(json, "palette"));
    return entry < values.size() ? values[entry] : -1;
}

// Two empty pictures do not count as the same, so shots without pixels cannot pass as equal.
bool same_picture(const PalettedPng& a, const PalettedPng& b) { return !a.indices.empty() && a.indices == b.indices; }

}  // namespace

// The shots and dumps read below are named in the script file, so a name changed in one place must
// be changed in the other.
TEST(SessionWalkthrough, APlayerVisitsEveryScreenAndLeavesFromTheTitle) {
    const std::string script = file_text(VEKLIJA_SOURCE_DIR "/tests/sessions/walkthrough.txt");
    ASSERT_FALSE(script.empty());
    const RunnerResult run = run_runner(script);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const auto shot = [&](const char* name) { return read_paletted_png(run.dir + "/" + name); };
    const auto state = [&](const char* name) { return file_text(run.dir + "/" + name); };

    const PalettedPng title = shot("title.png");
    ASSERT_EQ(title.width, 640);
    EXPECT_EQ(title.at(5, 5), 14);
    EXPECT_EQ(title.at(300, 250), 5);

    // Three pages, each on its own panel over the title screen.
    const PalettedPng page1 = shot("instructions1.png"), page2 = shot("instructions2.png"),
                      page3 = shot("instructions3.png");
    ASSERT_FALSE(page3.indices.empty());
    EXPECT_EQ(page1.at(45, 460), 7);
    EXPECT_EQ(page1.at(300, 20), 14);
    EXPECT_FALSE(same_picture(page1, page2));
    EXPECT_EQ(page3.at(300, 20), 7);  // the taller panel
    EXPECT_TRUE(same_picture(shot("title_again.png"), title));

    // Options: sound off by key, level 3 by a click and a key.
    const std::string options = state("options.json");
    EXPECT_EQ(number(options, "sound_on"), 0);
    EXPECT_EQ(number(options, "start_level"), 3);
    EXPECT_EQ(number(options, "destroy_falling"), 0);
    EXPECT_EQ(shot("options_set.png").at(45, 400), 7);
    EXPECT_TRUE(same_picture(shot("title_after_options.png"), title));

    // The game starts at level 3 and goes silently.
    const std::string game = state("game.json");
    EXPECT_EQ(number(game, "level"), 3);
    // The delay is 40 at level 1 and drops by 5 with each level, so level 3 gives 40 - 2 * 5 = 30.
    EXPECT_EQ(number(game, "fall_delay"), 30);
    EXPECT_EQ(number(game, "quit_game"), 0);
    EXPECT_EQ(palette_entry(game, 6), 14);
    // An empty list of tones shows that the sound option reached the game and did not just change
    // in the dialog.
    EXPECT_EQ(json_value(game, "tones"), "[]");
    EXPECT_EQ(shot("paused.png").at(300, 240), 7);
    EXPECT_EQ(json_value(state("paused.json"), "keys_waiting"), "[]");

    // Esc in play ends the game; the title screen is painted afresh.
    EXPECT_EQ(number(state("title_after_game.json"), "quit_game"), 1);
    EXPECT_TRUE(same_picture(shot("title_after_game.png"), title));

    // Esc on the title screen ended the program before the last dump was due.
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/too_late.json"));
    // The count of 1 means that only the last dump was still outstanding; a program that ended
    // earlier would leave more events.
    EXPECT_NE(run.err.find("before 1 scripted event"), std::string::npos) << run.err;
}

// Up on the first page goes round to the third, known by its taller panel. Typing sll turns the
// sound off and moves the level from 1 to 2 to 3. The first Esc closes the options, the second
// ends the game and the third leaves the program.
TEST(SessionWalkthrough, WithoutAMouseKeysAloneReachEveryScreen) {
    const RunnerResult run = run_runner(R"(mouse none
wait 10
key I
wait 5
key Up
wait 5
shot page3.png
key a
wait 5
key o
wait 5
type sll
wait 5
state options.json
key Esc
wait 5
key Space
wait 60
state game.json
key Esc
wait 10
key Esc
wait 30
state too_late.json
)");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_paletted_png(run.dir + "/page3.png").at(300, 20), 7);
    const std::string options = file_text(run.dir + "/options.json");
    EXPECT_EQ(number(options, "mouse_buttons"), 0);
    // This looks for literal text, so it depends on the dump writing exactly one space after the
    // colon.
    EXPECT_EQ(json_value(options, "pointer").find("\"visible\": false") != std::string::npos, true);
    EXPECT_EQ(number(options, "sound_on"), 0);
    EXPECT_EQ(number(options, "start_level"), 3);
    EXPECT_EQ(number(file_text(run.dir + "/game.json"), "level"), 3);
    EXPECT_FALSE(std::filesystem::exists(run.dir + "/too_late.json"));
}

TEST(SessionOptions, TheStartingLevelSetsTheNextGame) {
    struct Case {
        const char* keys;  // typed in the options dialog
        int level, fall_delay, backdrop;
    };
    // Each l moves the level on by one, and after 6 it returns to 1: five presses give level 6
    // with a delay of 15, six give level 1 with 40 again.
    const Case cases[] = {
        {"", 1, 40, 12}, {"l", 2, 35, 13}, {"lll", 4, 25, 9}, {"lllll", 6, 15, 11}, {"llllll", 1, 40, 12},
    };
    for (const Case& c : cases) {
        std::string script = "mouse none\nwait 5\nkey o\n";
        // Without keys the dialog is opened and closed untouched, so the first case checks the
        // defaults.
        if (*c.keys != '\0') script += std::string("type ") + c.keys + "\n";
        script += "wait 5\nkey q\nwait 5\nkey Enter\nwait 30\nstate game.json\n";
        const RunnerResult run = run_runner(script);
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::string game = file_text(run.dir + "/game.json");
        EXPECT_EQ(number(game, "start_level"), c.level) << c.keys;
        EXPECT_EQ(number(game, "level"), c.level) << c.keys;
        EXPECT_EQ(number(game, "fall_delay"), c.fall_delay) << c.keys;
        EXPECT_EQ(palette_entry(game, 6), c.backdrop) << c.keys;
    }
}
