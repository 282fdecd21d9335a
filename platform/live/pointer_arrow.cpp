/*
 * Keeps the pointer's shape as rows of text and serves it two ways: a lookup of one cell, and a
 * painter that puts the whole arrow into a picture. Both read the same table, so they agree on its
 * shape.
 */
#include "platform/live/pointer_arrow.h"

#include "platform/pc/emulated_pc.h"

namespace {

// X outline, # fill, hot spot at the top left.
constexpr const char* arrow[pointer_arrow_height] = {
    "X           ", "XX          ", "X#X         ", "X##X        ", "X###X       ", "X####X      ",
    "X#####X     ", "X######X    ", "X#######X   ", "X########X  ", "X#####XXXXX ", "X##X##X     ",
    "X#X X##X    ", "XX  X##X    ", "X    X##X   ", "     X##X   ", "      XX    ",
};

}  // namespace

int pointer_arrow_at(int col, int row) {
    if (col < 0 || row < 0 || col >= pointer_arrow_width || row >= pointer_arrow_height) return 0;
    const char c = arrow[row][col];
    return c == 'X' ? 1 : c == '#' ? 2 : 0;
}

void draw_pointer_arrow(std::uint32_t* picture, int x, int y, std::uint32_t outline, std::uint32_t fill) {
    for (int row = 0; row < pointer_arrow_height; ++row) {
        const int py = y + row;
        // Rows and pixels off the picture are skipped, so x and y may be negative: at x = -3
        // drawing starts with column 3.
        if (py < 0 || py >= screen_height) continue;
        for (int col = 0; col < pointer_arrow_width; ++col) {
            const int px = x + col;
            const char c = arrow[row][col];
            if (px < 0 || px >= screen_width || c == ' ') continue;
            picture[py * screen_width + px] = c == 'X' ? outline : fill;
        }
    }
}
