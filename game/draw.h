#pragma once
// Drawing routines shared by every screen: the bevelled panel, and the
// playfield's cells and cursor frame.

void draw_panel(int x1, int y1, int x2, int y2, int fill);

// The panel in the middle of the well that "Paused!" and "Game Over!" are
// shown in.
inline constexpr int message_box_x1 = 190, message_box_y1 = 160, message_box_x2 = 450, message_box_y2 = 250;
void draw_cell(int col, int row, int colour);
void move_cursor(int col, int row);
void redraw_cursor();

// Top-left pixel of cell (col, row).
int cell_x(int col);
int cell_y(int row);

// The bar of gauge slot i (0 on top, 99 at the bottom) in the current fill.
void draw_gauge_slot(int slot);

// The mouse driver draws its pointer into the screen, so drawing hides it
// first; both do nothing without a mouse.
void hide_pointer();
void show_pointer();
