#pragma once
// The program's icon, a 3 x 3 corner of the well: square blocks in the
// game's light magenta, yellow and white, with the black gaps between them
// and a yellow row along the bottom about to be wiped.

#include <cstdint>
#include <vector>

// size x size pixels, row by row, as 0xRRGGBB.
std::vector<std::uint32_t> draw_app_icon(int size);
