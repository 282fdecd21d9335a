#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"

namespace {

// Moves every falling block down one row. Rows are visited bottom first, so
// a block moved now is not moved again, and the cell under it is final when
// it is tested.
void drop_falling_blocks() {
    for (int c = 0; c < well_columns; ++c) {
        auto& column = board[c];
        auto& flags = falling[c];
        // A block in the bottom row never falls, so the scan starts one above.
        for (int r = well_rows - 2; r >= 0; --r) {
            if (flags[r] != 1) continue;
            flags[r] = 0;
            column[r + 1] = column[r];
            column[r] = 0;
            draw_cell(c, r, 0);
            draw_cell(c, r + 1, column[r + 1]);
            // Landed on the bottom row or on a block; the cell two rows down
            // exists only above the bottom.
            const bool landed = r + 1 == well_rows - 1 || column[r + 2] != 0;
            flags[r + 1] = landed ? 0 : 1;
        }
    }
}

void game_over() {
    hide_pointer();
    draw_panel(message_box_x1, message_box_y1, message_box_x2, message_box_y2, 7);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
    setcolor(0);
    outtextxy(210, 170, "Game Over!");
    show_pointer();

    while (key_waiting()) read_key();
    game_over_jingle();
    wait_key_or_click();
    quit_game = 1;
}

}  // namespace

void game_over_jingle() {
    if (sound_on) {
        tone_on(400);
        delay_ms(200);
        tone_on(200);
        delay_ms(200);
        tone_on(100);
        delay_ms(300);
        tone_off();
    } else {
        delay_ms(700);
    }
}

void fall_step() {
    ++fall_timer;
    if (fall_timer < fall_delay) return;
    fall_timer = 0;

    drop_falling_blocks();

    // Only the parity of step_count is used; it wraps from 32767 to -32768.
    step_count = static_cast<std::int16_t>(static_cast<std::uint16_t>(step_count) + 1u);
    if (step_count % 2 == 0) return;

    spawn_col = static_cast<std::int16_t>(spawn_col == 0 ? well_columns - 1 : spawn_col - 1);
    auto& column = board[spawn_col];
    if (column[0] != 0) {
        game_over();
        return;
    }
    const std::int32_t n = next_random();
    const auto colour = static_cast<std::int16_t>(13 + (3 * n) / 32768);
    column[0] = colour;
    draw_cell(spawn_col, 0, colour);
    falling[spawn_col][0] = column[1] == 0 ? 1 : 0;
}
