// The rules at the ends of their ranges: the fall speed at every level down
// to the fastest, the gauge full and empty with the refill of each level,
// the level-ups at each hundred points and past the last level with new
// values, the bevelled panel's line ends and the well's cell borders as the
// pointer finds them.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/pc/graphics.h"
#include "tests/support/game_playfield.h"

namespace {

// What each level plays like: the EGA value of the backdrop entry, the
// ticks between fall steps and the Vek points a row gives. From level 8 on
// only the backdrop changes, cycling with period six.
struct LevelValues {
    int level, entry6, fall_delay, vek_per_row;
};
constexpr LevelValues levels[] = {
    {1, 12, 40, 11}, {2, 13, 35, 10}, {3, 14, 30, 9},  {4, 9, 25, 8},   {5, 10, 20, 7},
    {6, 11, 15, 6},  {7, 12, 10, 5},  {8, 13, 10, 5},  {9, 14, 10, 5},  {10, 9, 10, 5},
    {11, 10, 10, 5}, {12, 11, 10, 5}, {13, 12, 10, 5}, {14, 13, 10, 5}, {15, 14, 10, 5},
};
const LevelValues& values_of(int level) { return levels[std::min(level, 15) - 1]; }

// The gauge's bars: slot i (0 on top) spans x 508..558, y 70 + 4i .. 72 + 4i.
constexpr int gauge_left = 508, gauge_right = 558;
int slot_top(int slot) { return 70 + 4 * slot; }

// The gauge as a row of letters, top slot first: 'B' a bar all blue, '.' all
// light grey, '?' anything else.
std::string gauge_seen() {
    std::string seen;
    for (int slot = 0; slot < 100; ++slot) {
        const int y = slot_top(slot);
        const int area = 51 * 3;
        const int blue = game_count_colour(gauge_left, y, gauge_right, y + 2, 1);
        const int grey = game_count_colour(gauge_left, y, gauge_right, y + 2, 7);
        seen += blue == area ? 'B' : grey == area ? '.' : '?';
    }
    return seen;
}
std::string gauge_holding(int points) { return std::string(100 - points, '.') + std::string(points, 'B'); }

// Paints the gauge with `points` marks straight through the graphics service.
void paint_gauge(int points) {
    for (int slot = 0; slot < 100; ++slot) {
        setfillstyle(SOLID_FILL, slot >= 100 - points ? 1 : 7);
        bar(gauge_left, slot_top(slot), gauge_right, slot_top(slot) + 2);
    }
}

class RuleEdges : public ::testing::Test {
protected:
    HeadlessPc pc;
    void SetUp() override {
        sound_on = 0;
        // The pointer rests off the well: the hover leaves the cursor alone.
        pc.machine.move(50, 50);
    }
    void start_at(int level) {
        start_level = static_cast<std::int16_t>(level);
        new_game();
    }
    // One completed row of resting blocks at the bottom, wiped by check_rows.
    void complete_a_row() {
        for (int c = 0; c < 6; ++c) game_place(c, 11, 13);
        check_rows();
    }
    // From a fresh fall clock, plays whole ticks until a falling block moves
    // one row; answers how many it took, and checks that each was a frame.
    int ticks_until_a_block_falls() {
        clear_well();
        game_place(2, 3, 14, true);
        fall_timer = 0;
        const std::int64_t first_frame = game_frame_now();
        int ticks = 0;
        while (board[2][3] == 14 && ticks < 100) {
            game_tick();
            ++ticks;
        }
        EXPECT_EQ(board[2][4], 14) << "the block went one row down";
        EXPECT_EQ(game_frame_now() - first_frame, ticks) << "one tick a frame";
        return ticks;
    }
    void expect_level(const LevelValues& want, const std::string& where) {
        EXPECT_EQ(level, want.level) << where;
        EXPECT_EQ(int{::pc().video.palette[BACKDROP]}, want.entry6) << where << ": backdrop, level " << want.level;
        EXPECT_EQ(fall_delay, want.fall_delay) << where << ": fall delay, level " << want.level;
        EXPECT_EQ(vek_per_row, want.vek_per_row) << where << ": Vek points a row, level " << want.level;
    }
};

TEST_F(RuleEdges, EachStartingLevelFallsAtItsSpeedAndClimbsOnFromThere) {
    for (int start = 1; start <= 6; ++start) {
        const std::string where = "start at " + std::to_string(start);
        start_at(start);
        expect_level(values_of(start), where);
        EXPECT_EQ(getpixel(0, 0), BACKDROP) << where << ": the backdrop is painted in entry 6";
        EXPECT_EQ(ticks_until_a_block_falls(), values_of(start).fall_delay) << where;

        // Ten rows from the start: the first gives the start's refill, the
        // tenth lifts the level by one.
        for (int row = 1; row <= 10; ++row) {
            vek_points = 0;
            paint_gauge(0);
            complete_a_row();
            ASSERT_EQ(vek_points, values_of(start).vek_per_row) << where << ", row " << row;
        }
        EXPECT_EQ(score, 100) << where;
        expect_level(values_of(start + 1), where + ", after 100 points");
        EXPECT_EQ(ticks_until_a_block_falls(), values_of(start + 1).fall_delay) << where << ", after 100 points";
    }
}

TEST_F(RuleEdges, TheFallSpeedsUpTenTicksAtATimeToItsFastestAndStaysThere) {
    start_at(1);
    for (const LevelValues& want : levels) {
        while (level < want.level) {
            for (int row = 0; row < 10; ++row) complete_a_row();
        }
        expect_level(want, "score " + std::to_string(score));
        EXPECT_EQ(ticks_until_a_block_falls(), want.fall_delay) << "level " << want.level;
    }
    // Far past the table the fastest fall still holds.
    while (level < 40)
        for (int row = 0; row < 10; ++row) complete_a_row();
    EXPECT_EQ(fall_delay, 10);
    EXPECT_EQ(vek_per_row, 5);
    EXPECT_EQ(ticks_until_a_block_falls(), 10) << "level 40";
}

// Row after row from level 1 to level 15: the level rises exactly when the
// score reaches a hundred, the row that does it still refills at the old
// level's rate, and each refill stops at the full gauge.
TEST_F(RuleEdges, LevelsRiseAtEachHundredAndRowsRefillAtTheirLevelsRate) {
    start_at(1);
    for (int rows = 1; rows <= 140; ++rows) {
        const int per_row = values_of(level).vek_per_row;
        // Empty, exactly one row short of full, and one point over.
        const int before = rows % 3 == 0 ? 0 : rows % 3 == 1 ? 100 - per_row : 101 - per_row;
        const int after = std::min(100, before + per_row);
        vek_points = static_cast<std::int16_t>(before);
        paint_gauge(before);
        const std::string where = std::to_string(rows) + " rows, from " + std::to_string(before) + " points";
        complete_a_row();
        ASSERT_EQ(score, rows * 10);
        EXPECT_EQ(vek_points, after) << where;
        EXPECT_EQ(gauge_seen(), gauge_holding(after)) << where;
        expect_level(values_of(1 + score / 100), where);
    }
}

TEST_F(RuleEdges, GaugeFullAndEmptyAndOneFromEach) {
    start_at(1);
    EXPECT_EQ(gauge_seen(), gauge_holding(50)) << "a game starts half full";

    // Spent down to the last point and past it, a block at a time.
    cursor_col = 0;
    cursor_row = 11;
    redraw_cursor();
    for (int left = 49; left >= 0; --left) {
        game_place(0, 11, 15);
        destroy_block();
        ASSERT_EQ(vek_points, left);
        if (left == 1) {
            EXPECT_EQ(gauge_seen(), gauge_holding(1)) << "one from empty: only the bottom slot";
        }
    }
    EXPECT_EQ(gauge_seen(), gauge_holding(0)) << "the last point was slot 99's";
    EXPECT_EQ(game_count_colour(0, 0, 639, 479, 1), 0) << "no blue left anywhere";
    game_place(0, 11, 15);
    sound_on = 1;
    const std::size_t tones = ::pc().tones.size();
    destroy_block();
    EXPECT_EQ(board[0][11], 15) << "with no point left the block stays";
    EXPECT_EQ(vek_points, 0);
    EXPECT_EQ(::pc().tones.size(), tones) << "and nothing sounds";
    sound_on = 0;

    // Filled again, row by row, 11 points each at level 1.
    for (int rows = 1; rows <= 9; ++rows) {
        complete_a_row();
        ASSERT_EQ(vek_points, 11 * rows);
    }
    EXPECT_EQ(gauge_seen(), gauge_holding(99)) << "one from full: the top slot is empty";
    complete_a_row();
    EXPECT_EQ(vek_points, 100);
    EXPECT_EQ(gauge_seen(), gauge_holding(100));
    // A row at full changes nothing, and nothing is drawn above slot 0.
    complete_a_row();
    EXPECT_EQ(vek_points, 100);
    EXPECT_EQ(gauge_seen(), gauge_holding(100));

    // The bar edges of the top and bottom slots, and what lies beside them.
    struct Pixel {
        int x, y, colour;
        const char* what;
    };
    const Pixel full[] = {
        {508, 70, 1, "slot 0 top left"},     {558, 70, 1, "slot 0 top right"},      {508, 72, 1, "slot 0 bottom left"},
        {558, 72, 1, "slot 0 bottom right"}, {507, 70, 7, "left of slot 0"},        {559, 72, 7, "right of slot 0"},
        {508, 69, 7, "above slot 0"},        {558, 73, 7, "gap under slot 0"},      {508, 67, 8, "the gauge's groove"},
        {508, 466, 1, "slot 99 top left"},   {558, 468, 1, "slot 99 bottom right"}, {508, 469, 7, "under slot 99"},
        {507, 468, 7, "left of slot 99"},    {559, 466, 7, "right of slot 99"},
    };
    for (const Pixel& p : full) EXPECT_EQ(getpixel(p.x, p.y), p.colour) << p.what << " at full";

    // One point spent from full: slot 0 goes grey, slot 1 stays.
    game_place(0, 11, 15);
    destroy_block();
    EXPECT_EQ(vek_points, 99);
    EXPECT_EQ(gauge_seen(), gauge_holding(99));
    EXPECT_EQ(getpixel(508, 70), 7);
    EXPECT_EQ(getpixel(558, 72), 7);
    EXPECT_EQ(getpixel(508, 74), 1);
    EXPECT_EQ(getpixel(558, 76), 1);
}

// The bevelled panel, line by line: the first and last pixel of every line
// of its drawing steps, and the pixel just past each end.
TEST(RuleEdgesPanel, EveryBevelLineStartsAndEndsWhereItShould) {
    struct Pixel {
        int x, y, colour;
        const char* what;
    };
    for (int fill : {0, 5}) {
        HeadlessPc pc;
        setfillstyle(SOLID_FILL, 2);
        bar(0, 0, 100, 100);
        draw_panel(10, 20, 60, 50, fill);
        const Pixel cases[] = {
            // Outer edge: white top and left, dark grey bottom and right.
            {10, 20, 15, "top edge first"},
            {60, 20, 15, "top edge last"},
            {61, 20, 2, "past the top edge"},
            {9, 20, 2, "before the top edge"},
            {10, 50, 15, "left edge last"},
            {10, 51, 2, "under the left edge"},
            {10, 19, 2, "above the left edge"},
            {11, 50, 8, "bottom edge first"},
            {60, 50, 8, "bottom edge last"},
            {61, 50, 2, "past the bottom edge"},
            {60, 21, 8, "right edge first"},
            {60, 51, 2, "under the right edge"},
            // Two light grey rings inside it.
            {11, 21, 7, "outer ring top left"},
            {59, 21, 7, "outer ring top right"},
            {11, 49, 7, "outer ring bottom left"},
            {59, 49, 7, "outer ring bottom right"},
            {12, 22, 7, "inner ring top left"},
            {58, 22, 7, "inner ring top right"},
            {12, 48, 7, "inner ring bottom left"},
            {58, 48, 7, "inner ring bottom right"},
            // The groove: dark grey left and top, white right and bottom.
            {13, 23, 8, "groove left and top first"},
            {13, 47, 8, "groove left last"},
            {13, 22, 7, "above the groove's left"},
            {13, 48, 7, "under the groove's left"},
            {57, 23, 8, "groove top last"},
            {58, 23, 7, "past the groove's top"},
            {57, 24, 15, "groove right first"},
            {57, 47, 15, "groove right last, bottom first"},
            {57, 48, 7, "under the groove's right"},
            {14, 47, 15, "groove bottom last"},
            // Inside the groove, the fill.
            {14, 24, fill, "inside top left"},
            {56, 24, fill, "inside top right"},
            {14, 46, fill, "inside bottom left"},
            {56, 46, fill, "inside bottom right"},
        };
        for (const Pixel& p : cases)
            EXPECT_EQ(getpixel(p.x, p.y), p.colour) << p.what << " (" << p.x << "," << p.y << "), fill " << fill;
    }
}

// Every border between two cells, as the hovering pointer finds it: the
// first pixel of a cell belongs to it, the gap before it to the cell on its
// left or above; the well's own edge pixels belong to none.
TEST_F(RuleEdges, ThePointerFindsEachCellFromItsFirstPixel) {
    start_at(1);
    struct Case {
        int x, y;
        bool moves;
        int col, row;
    };
    std::vector<Case> cases = {
        {203, 200, false, 2, 5}, {204, 200, true, 0, 4},  {436, 200, true, 5, 4},  {437, 200, false, 2, 5},
        {300, 8, false, 2, 5},   {300, 9, true, 2, 0},    {300, 475, true, 2, 11}, {300, 476, false, 2, 5},
        {204, 9, true, 0, 0},    {436, 475, true, 5, 11}, {203, 8, false, 2, 5},   {437, 476, false, 2, 5},
    };
    for (int c = 1; c < 6; ++c) {
        const int first = 203 + 39 * c;
        cases.push_back({first, 200, true, c, 4});
        cases.push_back({first - 1, 200, true, c - 1, 4});
    }
    for (int r = 1; r < 12; ++r) {
        const int first = 8 + 39 * r;
        cases.push_back({300, first, true, 2, r});
        cases.push_back({300, first - 1, true, 2, r - 1});
    }
    for (const Case& c : cases) {
        cursor_col = 2;
        cursor_row = 5;
        redraw_cursor();
        game_cursor_to_now(pc.machine);
        pc.machine.move(c.x, c.y);
        game_tick();
        EXPECT_EQ(cursor_col, c.moves ? c.col : 2) << "pointer at " << c.x << "," << c.y;
        EXPECT_EQ(cursor_row, c.moves ? c.row : 5) << "pointer at " << c.x << "," << c.y;
        EXPECT_EQ(shown_col, cursor_col);
        EXPECT_EQ(shown_row, cursor_row);
    }
}

}  // namespace
