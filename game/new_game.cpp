/*
 * Starts a game: empties the well, climbs from level 1 to the chosen starting level, lays out the
 * screen, paints it and seeds the random numbers. The layout must be computed before painting,
 * since the panels, gauge and cursor frame are all placed from it. The gauge also shows
 * vek_points, which is set along with the geometry.
 */
#include <string>

#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"

namespace {

void set_geometry() {
    cell_size = 39;
    board_top = 8;
    board_left = static_cast<std::int16_t>((640 - 6 * cell_size) >> 1);
    panel_x = static_cast<std::int16_t>((board_left - 60) >> 1);
    panel_y = 200;
    board_bottom = static_cast<std::int16_t>(board_top + 12 * cell_size);
    board_right = static_cast<std::int16_t>(board_left + 6 * cell_size);
    vek_capacity = 100;
    gauge_width = 50;
    // Whole pixels per slot: 470 / 100 gives 4, so the gauge is 400 pixels high and gauge_top
    // becomes 480 - 410 = 70.
    gauge_unit = static_cast<std::int16_t>(470 / vek_capacity);
    gauge_x = static_cast<std::int16_t>(board_left + panel_x + 6 * cell_size);
    gauge_top = static_cast<std::int16_t>(480 - (gauge_unit * vek_capacity + 10));
    vek_points = static_cast<std::int16_t>(vek_capacity >> 1);
}

void paint_playfield() {
    setfillstyle(SOLID_FILL, BACKDROP);
    bar(0, 0, 639, 479);
    draw_panel(board_left - 6, board_top - 6, board_left + 6 * cell_size + 4, 479, 0);
    draw_panel(panel_x, panel_y, panel_x + 60, panel_y + 80, 7);

    settextstyle(SMALL_FONT, HORIZ_DIR, 5);
    setcolor(0);
    outtextxy(panel_x + 10, panel_y + 5, "Score:");
    outtextxy(panel_x + 10, panel_y + 40, "Level:");
    setcolor(15);
    outtextxy(panel_x + 10, panel_y + 20, "0");
    outtextxy(panel_x + 10, panel_y + 55, std::to_string(start_level).c_str());

    draw_panel(gauge_x - 6, gauge_top - 6, gauge_x + gauge_width + 7, 475, 7);
    setfillstyle(SOLID_FILL, 1);
    // With 50 of 100 points this fills slots 99 down to 50, the lower half.
    for (int slot = vek_capacity - 1; slot >= vek_capacity - vek_points; --slot) draw_gauge_slot(slot);
}

}  // namespace

void new_game() {
    hide_pointer();
    clear_well();

    // Level 1 values, which advance_level then steps from. A start_level of 3 gives backdrop_index
    // 5, fall_delay 30 and vek_per_row 9. The climb only counts up, so start_level must be at
    // least 1.
    backdrop_index = 3;
    level = 1;
    fall_delay = 40;
    vek_per_row = 11;
    while (level != start_level) advance_level();

    set_geometry();
    // fall_timer and step_count run on from the last game.
    score = 0;
    quit_game = 0;
    spawn_col = 0;
    shown_col = 0;
    shown_row = 0;
    cursor_row = 0;
    cursor_col = 0;

    // Needed even after the climb, because at starting level 1 advance_level never runs.
    setpalette(BACKDROP, backdrop_colours[backdrop_index]);
    paint_playfield();
    redraw_cursor();

    seed_random(static_cast<std::uint16_t>(time_seconds() & 0xFFFF));
    show_pointer();
}
