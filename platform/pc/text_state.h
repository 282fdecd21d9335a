#pragma once
// What the graphics library keeps for text: the registered fonts, the font,
// direction and scale in force. Part of the emulated PC, so a fresh boot
// starts with no fonts registered.

#include <array>

#include "platform/pc/graphics.h"
#include "platform/pc/stroke_font.h"

struct TextState {
    struct Ratio {
        int num = 1;
        int den = 1;
    };
    struct Scale {
        Ratio across;
        Ratio up;
    };

    std::array<StrokeFont, 3> registered{};  // by font number
    int font = SMALL_FONT;
    int direction = HORIZ_DIR;
    Scale user{};   // set by setusercharsize; size 0 uses it
    Scale scale{};  // in force

    // initgraph: registrations outlive it; the style goes back to the small
    // font, horizontal, at its own size.
    void reset_style() {
        const std::array<StrokeFont, 3> kept = registered;
        *this = TextState{};
        registered = kept;
    }
};
