// The soak's checks catch what they promise to, and a shorter soak of the
// whole program finds nothing wrong while it visits every screen.

#include <gtest/gtest.h>

#include <functional>

#include "game/draw.h"
#include "game/rules.h"
#include "platform/pc/graphics.h"
#include "tests/support/headless_pc.h"
#include "tools/soak/soak_driver.h"
#include "tools/soak/soak_invariants.h"

namespace {

// Tests the soak's checks first and then the soak itself. The checks return an empty string when
// all is well and a complaint otherwise, so each planted fault must bring out a complaint with a
// given word in it. The game's state is global: new_game has to run on a HeadlessPc before a fault
// is planted or a check is made. The last tests call run_soak with a seed and a number of ticks,
// and look at the figures it returns.
struct Spoil {
    const char* what;       // the fault planted
    const char* complaint;  // a word the check must say
    std::function<void()> plant;
};

class SoakChecks : public ::testing::Test {
protected:
    HeadlessPc headless;
    TickExpectations expect;

    // The order matters: first_level is copied from the global level, so new_game must have set
    // that before.
    void SetUp() override {
        new_game();
        expect.mouse_present = true;
        expect.first_level = level;
        expect.full_picture = true;
    }
};

TEST_F(SoakChecks, AFreshPlayfieldPasses) { EXPECT_EQ(check_tick_invariants(expect), ""); }

TEST_F(SoakChecks, EachPlantedFaultIsReported) {
    // Cells are indexed by column, then row: columns 0 to 5 and rows 0 to 11, with row 11 at the
    // bottom. Most faults in the board are also drawn, so that the picture agrees with it and the
    // intended rule is the one that complains.
    const Spoil spoils[] = {
        {"falling in the bottom row", "bottom row",
         [] { board[2][11] = 13, falling[2][11] = 1, draw_cell(2, 11, 13); }},
        {"falling on an empty cell", "empty cell", [] { falling[1][4] = 1; }},
        {"falling onto a block", "right below",
         [] {
             // A falling block at row 5 has a resting one directly under it at row 6, so it has
             // nowhere left to fall.
             board[3][5] = 14, falling[3][5] = 1, draw_cell(3, 5, 14);
             board[3][6] = 15, draw_cell(3, 6, 15);
         }},
        {"two falling in a column", "at once",
         [] {
             // The two falling blocks are four rows apart, so neither is right above the other and
             // only their number in the column is wrong.
             board[0][1] = 13, falling[0][1] = 1, draw_cell(0, 1, 13);
             board[0][5] = 13, falling[0][5] = 1, draw_cell(0, 5, 13);
         }},
        {"a colour no block has", "holds colour", [] { board[4][9] = 7, draw_cell(4, 9, 7); }},
        {"too many Vek points", "vek_points", [] { vek_points = 101; }},
        {"negative Vek points", "vek_points", [] { vek_points = -1; }},
        {"cursor right of the well", "outside the well", [] { cursor_col = 6, shown_col = 6; }},
        {"cursor below the well", "outside the well", [] { cursor_row = 12, shown_row = 12; }},
        {"frame left behind", "frame shown", [] { cursor_col = 3; }},
        {"cell drawn but not stored", "shows colour", [] { draw_cell(5, 11, 14); }},
        {"stray colour in a gap", "inside the well", [] { putpixel(241, 200, 4); }},
        {"gauge mark missing", "gauge slot", [] { setfillstyle(SOLID_FILL, 7), bar(508, 466, 558, 468); }},
        {"level without the points", "level", [] { level = 2; }},
        {"backdrop out of step", "palette entry 6", [] { setpalette(BACKDROP, 9); }},
        {"speaker left on", "speaker sounds", [] { tone_on(440); }},
        {"pointer left hidden", "pointer hidden", [] { mouse_hide(); }},
        {"pause buffer not freed", "heap", [] { alloc_bytes(64); }},
    };
    for (const Spoil& spoil : spoils) {
        // Each fault gets a machine and a game of its own, so that a tone, a hidden pointer or an
        // allocation from one round is not blamed on the next. The expectations from SetUp are
        // reused throughout.
        HeadlessPc fresh;
        new_game();
        spoil.plant();
        const std::string complaint = check_tick_invariants(expect);
        // An empty complaint contains none of the words, so a fault that goes unnoticed fails here
        // as well.
        EXPECT_NE(complaint.find(spoil.complaint), std::string::npos)
            << spoil.what << ": the check said \"" << complaint << "\"";
    }
}

TEST_F(SoakChecks, TheTitleScreensMustBeSilent) {
    EXPECT_EQ(check_quiet_invariants(true), "");
    tone_on(1000);
    EXPECT_NE(check_quiet_invariants(true).find("speaker"), std::string::npos);
    // Once the tone is off the check must pass again, so it judges the present state and does not
    // remember an earlier fault.
    tone_off();
    EXPECT_EQ(check_quiet_invariants(true), "");
}

TEST(SoakChecksWithoutMouse, AnyCallOfTheDriverIsReported) {
    HeadlessPc headless(HeadlessPc::without_mouse());
    new_game();
    TickExpectations expect;
    expect.mouse_present = false;
    EXPECT_EQ(check_tick_invariants(expect), "");
    EXPECT_EQ(check_quiet_invariants(false), "");
    mouse_hide();
    EXPECT_NE(check_tick_invariants(expect).find("without a mouse"), std::string::npos);
    // One hide is followed by two shows, so the calls do not even out by the time the quiet check
    // runs.
    mouse_show();
    mouse_show();
    EXPECT_NE(check_quiet_invariants(false).find("without a mouse"), std::string::npos);
}

class SoakPass : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(SoakPass, ShortPassOverEveryScreenFindsNoFault) {
    SoakOptions options;
    options.seed = GetParam();
    options.ticks = 100000;
    const SoakFigures f = run_soak(options);
    // Stops here on a fault, with its description, because the counts below say something only
    // about a completed pass.
    ASSERT_FALSE(f.failed) << f.failure;
    EXPECT_EQ(f.ticks, options.ticks);
    EXPECT_GT(f.instructions, 0);
    EXPECT_GT(f.options, 0);
    // More than one game is required, so the pass must also have started a game after an earlier
    // one.
    EXPECT_GT(f.games, 1);
    EXPECT_GT(f.game_overs, 0);
    EXPECT_GT(f.pauses, 0);
    EXPECT_GT(f.rows_wiped, 0);
    EXPECT_GT(f.level_ups, 0);
    // These two counts are exact, unlike the lower bounds above: a pass that sent fewer codes of
    // either kind fails even if it found no fault.
    EXPECT_EQ(f.ordinary_codes_sent, 256);
    EXPECT_EQ(f.extended_codes_sent, 256);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakPass, ::testing::Values(std::uint64_t{4}, std::uint64_t{5}));

TEST(Soak, TheSameSeedPlaysTheSameGames) {
    SoakOptions options;
    options.seed = 99;
    options.ticks = 6000;
    const SoakFigures a = run_soak(options);
    // The second run follows in the same process, so state left over from the first would show up
    // as different counts.
    const SoakFigures b = run_soak(options);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.games, b.games);
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.moves, b.moves);
    EXPECT_EQ(a.checks, b.checks);
}

}  // namespace
