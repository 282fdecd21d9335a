#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"

namespace {

// A black outline grows from the centre of the cell to its edge while the
// speaker sweeps down, two steps a frame.
void destroy_animation() {
    const int x = cell_x(cursor_col);
    const int y = cell_y(cursor_row);
    const int x2 = x + cell_size - 3;
    const int y2 = y + cell_size - 3;
    setcolor(0);
    hide_pointer();
    for (int n = cell_size >> 1; n >= 0; --n) {
        rectangle(x + n, y + n, x2 - n, y2 - n);
        if (sound_on) tone_on(static_cast<std::uint16_t>(n * 100));
        if (n % 2 == 1) wait_retrace();
    }
    if (sound_on) tone_off();
}

}  // namespace

void drop_run_into(int col, int row) {
    auto& column = board[col];
    int r = row;
    while (r > 0) {
        column[r] = column[r - 1];
        draw_cell(col, r, column[r]);
        if (column[r - 1] == 0) break;
        --r;
    }
    column[r] = 0;
    draw_cell(col, r, 0);
}

void destroy_block() {
    const int col = cursor_col;
    const int row = cursor_row;
    if (vek_points < 1 || board[col][row] == 0) return;
    if (falling[col][row] == 1 && destroy_falling == 0) return;

    // The topmost mark goes grey; drawn with the pointer still shown.
    setfillstyle(SOLID_FILL, 7);
    draw_gauge_slot(vek_capacity - vek_points);
    --vek_points;

    destroy_animation();
    falling[col][row] = 0;
    drop_run_into(col, row);
    show_pointer();
}
