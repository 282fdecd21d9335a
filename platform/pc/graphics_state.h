#pragma once
// What the graphics library keeps between calls: the drawing colour, the
// fill style, the pending error for graphresult and whether the driver has
// been registered. Part of the emulated PC, so a fresh boot starts clean.

#include "platform/pc/graphics.h"

struct GraphicsState {
    int colour = 15;
    int fill_pattern = SOLID_FILL;
    int fill_colour = 15;
    int error = grOk;
    bool driver_registered = false;

    // initgraph: the style goes back to its defaults; the registration stays.
    void reset_style() {
        const bool registered = driver_registered;
        *this = GraphicsState{};
        driver_registered = registered;
    }
};
