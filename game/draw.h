#pragma once
// Drawing routines shared by every screen: the bevelled panel, and the
// playfield's cells and cursor frame.

void draw_panel(int x1, int y1, int x2, int y2, int fill);
void draw_cell(int col, int row, int colour);
void move_cursor(int col, int row);
void redraw_cursor();
