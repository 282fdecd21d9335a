/*
 * Paints the bevelled panels, the well's cells, the cursor frame and the gauge slots from the
 * shared geometry variables. Cell and frame drawing hide the mouse pointer themselves, while
 * draw_panel and draw_gauge_slot leave that to the caller. shown_col and shown_row remember where
 * the frame was last drawn, so it can be erased before it moves.
 */
#include "game/draw.h"

#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"

void hide_pointer() {
    if (mouse_buttons != 0) mouse_hide();
}

void show_pointer() {
    if (mouse_buttons != 0) mouse_show();
}

int cell_x(int col) { return col * cell_size + board_left; }
int cell_y(int row) { return row * cell_size + board_top; }

void draw_panel(int x1, int y1, int x2, int y2, int fill) {
    setfillstyle(SOLID_FILL, fill);
    bar(x1, y1, x2, y2);
    setcolor(7);
    rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2);
    rectangle(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    // Outer edge lit from the top left, groove three pixels in lit from the
    // bottom right.
    setcolor(8);
    line(x1 + 3, y1 + 3, x1 + 3, y2 - 3);
    line(x1 + 3, y1 + 3, x2 - 3, y1 + 3);
    line(x1 + 1, y2, x2, y2);
    line(x2, y1 + 1, x2, y2);
    setcolor(15);
    line(x2 - 3, y1 + 4, x2 - 3, y2 - 3);
    line(x2 - 3, y2 - 3, x1 + 4, y2 - 3);
    line(x1, y1, x1, y2);
    line(x1, y1, x2, y1);
}

void draw_cell(int col, int row, int colour) {
    hide_pointer();
    const int x = cell_x(col);
    const int y = cell_y(row);
    setfillstyle(SOLID_FILL, colour);
    // With cell_size 39 the fill covers x to x + 36, leaving a two-pixel gap for the cursor frame.
    bar(x, y, x + cell_size - 3, y + cell_size - 3);
    show_pointer();
}

namespace {

// A 1-pixel square in the black gaps around the cell.
void draw_frame(int col, int row, int colour) {
    const int x = cell_x(col);
    const int y = cell_y(row);
    setcolor(colour);
    rectangle(x - 1, y - 1, x - 1 + cell_size - 1, y - 1 + cell_size - 1);
}

void frame_cursor(int col, int row) {
    hide_pointer();
    // The old frame goes first: if both cells are the same, the white frame must end up on top.
    draw_frame(shown_col, shown_row, 0);
    draw_frame(col, row, 15);
    shown_col = static_cast<std::int16_t>(col);
    shown_row = static_cast<std::int16_t>(row);
    show_pointer();
}

}  // namespace

void move_cursor(int col, int row) {
    if (col == shown_col && row == shown_row) return;
    frame_cursor(col, row);
}

void redraw_cursor() { frame_cursor(cursor_col, cursor_row); }

void draw_gauge_slot(int slot) {
    const int y = slot * gauge_unit + gauge_top;
    // The caller sets the fill style. With gauge_unit 4 a slot is three pixels high and one row
    // stays blank.
    bar(gauge_x, y, gauge_x + gauge_width, y + gauge_unit - 2);
}
