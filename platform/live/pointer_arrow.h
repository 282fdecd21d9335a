#pragma once
// The mouse driver's arrow as every machine draws it: composited over the
// picture at present time in the game's own pixels, never into video memory.

#include <cstdint>

inline constexpr int pointer_arrow_width = 12;
inline constexpr int pointer_arrow_height = 17;

// Draws the arrow with its hot spot (the top left) at (x, y) into a
// 640 x 480 picture of 32-bit pixels, clipped at the edges: `outline` for
// its black edge, `fill` for its white inside.
void draw_pointer_arrow(std::uint32_t* picture, int x, int y, std::uint32_t outline, std::uint32_t fill);
// What the arrow holds at (col, row) of its box, counted from the hot spot:
// 0 nothing (the picture shows through), 1 its outline, 2 its fill.
int pointer_arrow_at(int col, int row);
