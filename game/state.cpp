/*
 * Defines the shared variables and the two ways of clearing them. The initial geometry equals what
 * new_game computes for 39-pixel cells.
 */
#include "game/state.h"

std::array<std::array<std::int16_t, well_rows>, well_columns> board{};
std::array<std::array<std::int16_t, well_rows>, well_columns> falling{};

std::int16_t cursor_col = 0, cursor_row = 0;
std::int16_t shown_col = 0, shown_row = 0;
std::int32_t score = 0;
std::int16_t level = 1;
std::int16_t vek_points = 0;
std::int16_t vek_capacity = 100;
std::int16_t vek_per_row = 11;
std::int16_t fall_delay = 40;
std::int16_t fall_timer = 0;
// Starting odd, the first fall step makes it 2 and spawns nothing; the second brings a block.
std::int16_t step_count = 1;
std::int16_t spawn_col = 0;
std::int16_t backdrop_index = 3;
std::int16_t quit_game = 0;

std::int16_t cell_size = 39, board_top = 8, board_left = 203, board_right = 437, board_bottom = 476;
std::int16_t panel_x = 71, panel_y = 200;
std::int16_t gauge_width = 50, gauge_unit = 4, gauge_x = 508, gauge_top = 70;

std::int16_t sound_on = 1;
std::int16_t destroy_falling = 0;
std::int16_t start_level = 1;

void clear_well() {
    for (auto& column : board) column.fill(0);
    for (auto& column : falling) column.fill(0);
}

// Score, level, cursor and geometry are left alone, because new_game sets them.
void reset_program_state() {
    sound_on = 1;
    destroy_falling = 0;
    start_level = 1;
    fall_timer = 0;
    step_count = 1;
    clear_well();
}
