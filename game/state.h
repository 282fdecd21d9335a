#pragma once
// The program-wide state of the well, the running game and the options.
// All of it lives for the whole run; there is one game at a time.

#include <array>
#include <cstdint>

inline constexpr int well_columns = 6;
inline constexpr int well_rows = 12;

// Palette entry re-mapped per level.
inline constexpr int BACKDROP = 6;

// Indexed column first: board[column][row], column 0 at the left, row 0 on top.
extern std::array<std::array<std::int16_t, well_rows>, well_columns> board;
extern std::array<std::array<std::int16_t, well_rows>, well_columns> falling;

extern std::int16_t cursor_col, cursor_row;
extern std::int16_t shown_col, shown_row;
// Held in 32 bits: 3277 rows would overflow 16, and the level-up test must
// keep working past that.
extern std::int32_t score;
extern std::int16_t level;
extern std::int16_t vek_points;
extern std::int16_t vek_capacity;
extern std::int16_t vek_per_row;
extern std::int16_t fall_delay;
extern std::int16_t fall_timer;  // not reset by a new game
extern std::int16_t step_count;  // never reset; only its parity matters, wraps on purpose
extern std::int16_t spawn_col;
extern std::int16_t backdrop_index;
extern std::int16_t quit_game;

// Geometry of the playfield, set by new_game.
extern std::int16_t cell_size, board_top, board_left, board_right, board_bottom;
extern std::int16_t panel_x, panel_y;
extern std::int16_t gauge_width, gauge_unit, gauge_x, gauge_top;

// Options, edited by the options dialog, kept for the run.
extern std::int16_t sound_on;
extern std::int16_t destroy_falling;
extern std::int16_t start_level;

inline constexpr std::array<std::int16_t, 6> backdrop_colours = {9, 10, 11, 12, 13, 14};
inline constexpr std::array<const char*, 2> on_off_text = {"OFF", "ON"};

// Back to the values the program starts with (options, fall_timer 0,
// step_count 1, an empty well). Called at the start of each run.
void reset_program_state();

// Empties board and falling.
void clear_well();
