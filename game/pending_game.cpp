// SCAFFOLD: replaced by the game's state, drawing and rules.
#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"

// game/state.cpp defines these same external names, so only one of the two can be linked into a
// program.
std::array<std::array<std::int16_t, well_rows>, well_columns> board{};
std::array<std::array<std::int16_t, well_rows>, well_columns> falling{};
std::int16_t cursor_col, cursor_row, shown_col, shown_row;
std::int32_t score;
// Those without an initialiser start at zero, and stay there because new_game is empty here.
std::int16_t level, vek_points, vek_capacity, vek_per_row, fall_delay, fall_timer, step_count = 1,
    spawn_col, backdrop_index, quit_game;
std::int16_t cell_size, board_top, board_left, board_right, board_bottom, panel_x, panel_y, gauge_width,
    gauge_unit, gauge_x, gauge_top;
std::int16_t sound_on = 1, destroy_falling = 0, start_level = 1;
void reset_program_state() {}
void draw_panel(int, int, int, int, int) {}
void draw_cell(int, int, int) {}
void move_cursor(int, int) {}
void redraw_cursor() {}
void new_game() {}
// Raises quit_game on the first tick, so a loop that tests the flag can end.
void game_tick() { quit_game = 1; }
void fall_step() {}
void destroy_block() {}
void check_rows() {}
