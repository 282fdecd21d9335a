#include <string>

#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"

namespace {

bool row_complete(int r) {
    const std::int16_t colour = board[0][r];
    if (colour == 0 || falling[0][r] != 0) return false;
    for (int c = 1; c < well_columns; ++c) {
        if (board[c][r] != colour || falling[c][r] != 0) return false;
    }
    return true;
}

// Two black lines move apart from the middle of the row to its edges while
// the speaker sweeps upward.
void wipe_animation(int r) {
    const int y1 = r * cell_size + board_top;
    const int y2 = y1 + cell_size - 3;
    setcolor(0);
    hide_pointer();
    for (int n = cell_size >> 1; n >= 0; --n) {
        line(board_left, y1 + n, board_right, y1 + n);
        line(board_left, y2 - n, board_right, y2 - n);
        if (sound_on) tone_on(static_cast<std::uint16_t>((19 - n) * 50));
        wait_retrace();
    }
    if (sound_on) tone_off();
}

// The score is held in 32 bits and can outgrow the five digits the panel's
// number field was laid out for: a longer number is drawn at the largest
// size that still fits between the field's left margin and its right end,
// standing on the same bottom line.
void show_score() {
    setfillstyle(SOLID_FILL, 7);
    bar(panel_x + 5, panel_y + 18, panel_x + 55, panel_y + 32);
    const std::string text = std::to_string(score);
    const int room = (panel_x + 55) - (panel_x + 10) + 1;
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    const int full_height = textheight(text.c_str());
    int size = 5;
    while (size > 1 && textwidth(text.c_str()) > room) {
        --size;
        settextstyle(SMALL_FONT, HORIZ_DIR, size);
    }
    setcolor(15);
    outtextxy(panel_x + 10, panel_y + 20 + full_height - textheight(text.c_str()), text.c_str());
}

void show_level() {
    setfillstyle(SOLID_FILL, 7);
    bar(panel_x + 5, panel_y + 53, panel_x + 55, panel_y + 70);
    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    setcolor(15);
    outtextxy(panel_x + 10, panel_y + 55, std::to_string(level).c_str());
}

void refill_gauge() {
    setfillstyle(SOLID_FILL, 1);
    for (int given = 0; given < vek_per_row && vek_points < vek_capacity; ++given) {
        ++vek_points;
        draw_gauge_slot(vek_capacity - vek_points);
    }
}

void level_up() {
    advance_level();
    show_level();
    if (sound_on) {
        tone_on(200);
        delay_ms(100);
        tone_on(400);
        delay_ms(100);
        tone_on(800);
        delay_ms(100);
        tone_off();
    }
}

}  // namespace

void advance_level() {
    ++level;
    backdrop_index = static_cast<std::int16_t>(backdrop_index > 4 ? 0 : backdrop_index + 1);
    setpalette(BACKDROP, backdrop_colours[backdrop_index]);
    if (fall_delay > 10) fall_delay = static_cast<std::int16_t>(fall_delay - 5);
    if (vek_per_row > 5) vek_per_row = static_cast<std::int16_t>(vek_per_row - 1);
}

void check_rows() {
    // A row completed by the drop of the rows above is found on a later
    // tick: the scan goes on downward.
    for (int r = 0; r < well_rows; ++r) {
        if (!row_complete(r)) continue;
        wipe_animation(r);
        redraw_cursor();
        for (int c = 0; c < well_columns; ++c) drop_run_into(c, r);
        score += 10;
        show_score();
        refill_gauge();
        if (score % 100 == 0) level_up();
        show_pointer();
    }
}
