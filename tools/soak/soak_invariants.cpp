/*
 * Checks the game's global state, the emulated screen, the pointer and the speaker against rules
 * that must hold between two ticks, and returns the broken ones as text, empty when all is well.
 * The tick check tests the well's geometry first and stops there if it is off, since the picture
 * check turns cells into pixels with those values; the well, counters, picture and devices follow.
 * A smaller check covers only pointer and speaker, for moments when no game is in play. The board
 * can also be written out as text for a failure report. Everything here only reads the state.
 */
#include "tools/soak/soak_invariants.h"

#include <algorithm>
#include <sstream>

#include "game/state.h"
#include "platform/pc/emulated_pc.h"

namespace {

// Gathers every broken rule of one check instead of stopping at the first, because faults seen
// together often point to one cause. Entries are joined as "a; b", and an empty text means that
// nothing failed.
class Faults {
public:
    template <typename... Parts>
    void add(const Parts&... parts) {
        if (!text_.str().empty()) text_ << "; ";
        (text_ << ... << parts);
    }
    std::string str() const { return text_.str(); }
    bool any() const { return !text_.str().empty(); }

private:
    std::ostringstream text_;
};

// Zero, the empty cell, is not a block colour, so callers test for it separately.
bool is_block_colour(int c) { return c == 13 || c == 14 || c == 15; }

// m light magenta, y yellow, w white, . empty, ? anything else.
char colour_letter(int c) {
    switch (c) {
    case 0: return '.';
    case 13: return 'm';
    case 14: return 'y';
    case 15: return 'w';
    default: return '?';
    }
}

// Left pixel of a column: with 39-pixel cells from 203, column 1 starts at 242.
int cell_x(int col) { return col * cell_size + board_left; }
int cell_y(int row) { return row * cell_size + board_top; }

// The expected numbers are written out here on purpose, so a changed global cannot agree with
// itself. They fit together: 437 - 203 = 234 is six cells of 39, and 476 - 8 = 468 is twelve.
void check_geometry(Faults& f) {
    if (cell_size != 39 || board_left != 203 || board_top != 8 || board_right != 437 || board_bottom != 476)
        f.add("well geometry changed: cell_size ", cell_size, " board ", board_left, ",", board_top, "-", board_right,
              ",", board_bottom);
    if (vek_capacity != 100 || gauge_x != 508 || gauge_top != 70 || gauge_unit != 4 || gauge_width != 50)
        f.add("gauge geometry changed: capacity ", vek_capacity, " at ", gauge_x, ",", gauge_top);
}

void check_well(Faults& f) {
    for (int c = 0; c < well_columns; ++c) {
        int falling_in_column = 0;
        for (int r = 0; r < well_rows; ++r) {
            const int colour = board[c][r];
            if (colour != 0 && !is_block_colour(colour)) f.add("board[", c, "][", r, "] holds colour ", colour);
            const int flag = falling[c][r];
            if (flag != 0 && flag != 1) f.add("falling[", c, "][", r, "] is ", flag);
            // The remaining rules concern falling blocks alone: one must have a colour, must not
            // be in the bottom row, and needs an empty cell below it.
            if (flag == 0) continue;
            ++falling_in_column;
            if (r == well_rows - 1) f.add("a block falls in the bottom row, column ", c);
            if (colour == 0) f.add("falling flag on the empty cell ", c, ",", r);
            if (r + 1 < well_rows && board[c][r + 1] != 0)
                f.add("falling block at ", c, ",", r, " has a block right below it");
        }
        if (falling_in_column > 1) f.add(falling_in_column, " blocks fall at once in column ", c);
    }
}

void check_counters(Faults& f, const TickExpectations& expect) {
    if (vek_points < 0 || vek_points > 100) f.add("vek_points ", vek_points, " outside 0..100");
    if (cursor_col < 0 || cursor_col >= well_columns || cursor_row < 0 || cursor_row >= well_rows)
        f.add("cursor at ", cursor_col, ",", cursor_row, " outside the well");
    if (shown_col != cursor_col || shown_row != cursor_row)
        f.add("cursor frame shown at ", shown_col, ",", shown_row, " but the cursor is at ", cursor_col, ",",
              cursor_row);
    if (score < 0 || score % 10 != 0) f.add("score ", score, " is not a whole number of rows");
    // The level is derived from the score only within the non-negative 16-bit range. A game begun
    // at level 3 must be at level 5 with 250 points.
    if (score >= 0 && score <= 32767) {
        const int want_level = expect.first_level + score / 100;
        if (level != want_level) f.add("level ", level, " after ", score, " points from level ", expect.first_level);
    }
    // Both values shrink with the level and reach their floors together at level 7: level 1 gives
    // a delay of 40 and 11 per row, level 7 gives 10 and 5.
    const int want_delay = std::max(10, 40 - 5 * (level - 1));
    const int want_per_row = std::max(5, 12 - level);
    if (fall_delay != want_delay) f.add("fall_delay ", fall_delay, " at level ", level);
    if (vek_per_row != want_per_row) f.add("vek_per_row ", vek_per_row, " at level ", level);
    // The range is tested first because the index is used on backdrop_colours below. The colours
    // go round in sixes: level 1 needs index 3, level 4 index 0.
    if (backdrop_index < 0 || backdrop_index > 5) {
        f.add("backdrop_index ", backdrop_index);
    } else {
        if (backdrop_index != (level + 2) % 6) f.add("backdrop_index ", backdrop_index, " at level ", level);
        if (pc().video.palette[BACKDROP] != backdrop_colours[backdrop_index])
            f.add("palette entry 6 is ", int{pc().video.palette[BACKDROP]}, " for backdrop_index ", backdrop_index);
    }
    if (spawn_col < 0 || spawn_col >= well_columns) f.add("spawn_col ", spawn_col);
    // The timer is judged only once the game has had a tick; before that its value is not held to
    // this range.
    if (expect.after_first_tick && (fall_timer < 0 || fall_timer >= fall_delay))
        f.add("fall_timer ", fall_timer, " with fall_delay ", fall_delay);
}

// The well as the player sees it must be the board: each cell's middle in
// its colour, the white frame round the cursor cell.
void check_picture(Faults& f, bool full) {
    const VideoMemory& v = pc().video;
    for (int c = 0; c < well_columns; ++c) {
        for (int r = 0; r < well_rows; ++r) {
            // Offset 18 is midway between the cursor frame's lines at -1 and 37, so the frame
            // never hides the cell's colour.
            const int seen = v.at(cell_x(c) + 18, cell_y(r) + 18);
            if (seen != board[c][r]) f.add("cell ", c, ",", r, " shows colour ", seen, " but holds ", board[c][r]);
        }
    }
    // The frame begins one pixel up and left of the cell; for cell 0,0 its corners are 202,7 and
    // 240,45. Only the four corners are sampled.
    const int x = cell_x(cursor_col) - 1;
    const int y = cell_y(cursor_row) - 1;
    const int far = cell_size - 1;
    if (v.at(x, y) != 15 || v.at(x + far, y) != 15 || v.at(x, y + far) != 15 || v.at(x + far, y + far) != 15)
        f.add("no white frame round the cursor cell ", cursor_col, ",", cursor_row);
    for (int slot = 0; slot < vek_capacity; ++slot) {
        const int seen = v.at(gauge_x, slot * gauge_unit + gauge_top);
        // The gauge fills from the bottom: with 30 points, slots 70 to 99 must show colour 1 and
        // those above them 7.
        const int want = slot >= vek_capacity - vek_points ? 1 : 7;
        if (seen != want) {
            f.add("gauge slot ", slot, " shows colour ", seen, " with ", vek_points, " Vek points");
            // One wrong slot is enough; a shifted gauge would otherwise add an entry for slot
            // after slot.
            break;
        }
    }
    // The scan below reads all 234 x 468 pixels of the well, so the caller asks for it only on
    // some ticks.
    if (!full) return;
    for (int py = board_top; py < board_bottom; ++py) {
        for (int px = board_left; px < board_right; ++px) {
            const int seen = v.at(px, py);
            if (seen != 0 && !is_block_colour(seen)) {
                f.add("colour ", seen, " at ", px, ",", py, " inside the well");
                return;
            }
        }
    }
}

void check_pointer_and_sound(Faults& f, bool mouse_present) {
    if (pc().mouse.hide_depth() < 0) f.add("pointer counter above shown: ", pc().mouse.hide_depth());
    // Without a mouse nothing may call the driver: its counter stays where
    // the start left it, one hide deep.
    if (!mouse_present && pc().mouse.hide_depth() != 1)
        f.add("the mouse driver was called without a mouse: pointer counter at ", pc().mouse.hide_depth());
    // 1193181 Hz is the PC timer's input clock, so a divisor of 1193 reports 1000 Hz. The lower
    // bound of 1 avoids dividing by zero.
    if (pc().speaker.sounding()) f.add("the speaker sounds ", 1193181 / std::max<int>(1, pc().speaker.divisor), " Hz");
}

}  // namespace

std::string check_tick_invariants(const TickExpectations& expect) {
    Faults f;
    check_geometry(f);
    if (f.any()) return f.str();  // the rest reads pixels through the geometry
    check_well(f);
    check_counters(f, expect);
    if (expect.check_picture) check_picture(f, expect.full_picture);
    check_pointer_and_sound(f, expect.mouse_present);
    // During play a present pointer must be exactly at depth 0, so each hide needs its matching
    // show before the tick ends. The quiet check does not ask for this.
    if (expect.mouse_present && pc().mouse.hide_depth() != 0)
        f.add("pointer hidden ", pc().mouse.hide_depth(), " deep during play");
    if (pc().heap_in_use != 0) f.add(pc().heap_in_use, " heap bytes still in use between ticks");
    return f.str();
}

std::string check_quiet_invariants(bool mouse_present) {
    Faults f;
    check_pointer_and_sound(f, mouse_present);
    return f.str();
}

// One line per row from the top, two characters per cell after a space: the colour letter, then
// '*' if the block is falling. A falling yellow block reads "y*".
std::string describe_board() {
    std::ostringstream out;
    for (int r = 0; r < well_rows; ++r) {
        out << "  row " << (r < 10 ? " " : "") << r << ":";
        for (int c = 0; c < well_columns; ++c) {
            const int colour = board[c][r];
            out << ' ' << colour_letter(colour) << (falling[c][r] ? '*' : ' ');
        }
        out << '\n';
    }
    out << "  cursor " << cursor_col << "," << cursor_row << "  vek " << vek_points << "  score " << score << "  level "
        << level << "  fall " << fall_timer << "/" << fall_delay << "  step " << step_count << "  spawn " << spawn_col
        << '\n';
    return out.str();
}
