#pragma once
// What the drawing steps put where, worked out from their own numbers (not
// from the game's code), for holding a picture to them pixel by pixel.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/png_file.h"

struct Box {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // both corners belong to it
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// The colour of a bevelled panel's edge at (x, y): white outer top and left
// edges, dark grey outer bottom and right, two light grey rings, then the
// groove three pixels in, dark grey at top and left and white at bottom
// and right. -1 for pixels further in (the fill) or outside the panel.
int panel_edge_colour(const Box& panel, int x, int y);

// Every edge pixel of the panel that holds another colour than its edge
// colour, as "(x, y) is 0, wanted 8" (the first few) with their number;
// empty when all are right. Pixels of `ink` inside one of `texts` are
// let through: those texts were drawn after the panel, over its edges.
std::string panel_edge_faults(const PalettedPng& png, const Box& panel, int ink = -1,
                              const std::vector<Box>& texts = {});

// The smallest box around the pixels of `colour` within `area`, and their
// number (0 when there are none, and then the box means nothing).
struct InkBounds {
    Box box;
    long pixels = 0;
};
InkBounds ink_bounds(const PalettedPng& png, int colour, const Box& area);

// A 6-bit EGA colour value as RGB: bits 0, 1, 2 add blue, green and red at
// two thirds (0xAA), bits 3, 4, 5 the same at one third (0x55).
std::uint32_t ega_rgb(int value);
