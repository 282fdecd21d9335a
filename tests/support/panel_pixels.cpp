/*
 * Works out the colours a panel's edge should have and holds a paletted picture against them, and
 * measures where a colour lies. panel_edge_faults asks panel_edge_colour about each pixel of the
 * panel and skips those answered with -1, so the fill is not judged. Box corners are inclusive
 * throughout.
 */
#include "tests/support/panel_pixels.h"

#include <algorithm>

int panel_edge_colour(const Box& p, int x, int y) {
    if (!p.holds(x, y)) return -1;
    // Distance to the nearest side, which numbers the rings from 0 at the outside.
    const int in = std::min({x - p.x1, p.x2 - x, y - p.y1, p.y2 - y});
    if (in == 0) return (x == p.x1 || y == p.y1) ? 15 : 8;  // the white lines are drawn last, over both corners
    if (in <= 2) return 7;
    // At the groove's two mixed corners the dark grey of the top and left wins.
    if (in == 3) return (x == p.x1 + 3 || y == p.y1 + 3) ? 8 : 15;
    return -1;
}

std::string panel_edge_faults(const PalettedPng& png, const Box& panel, int ink, const std::vector<Box>& texts) {
    long faults = 0;
    std::string first;
    for (int y = panel.y1; y <= panel.y2; ++y) {
        for (int x = panel.x1; x <= panel.x2; ++x) {
            const int wanted = panel_edge_colour(panel, x, y);
            if (wanted < 0 || x < 0 || y < 0 || x >= png.width || y >= png.height) continue;
            const int got = png.at(x, y);
            if (got == wanted) continue;
            // The default ink of -1 matches no pixel, since indices are unsigned bytes.
            if (got == ink && std::any_of(texts.begin(), texts.end(), [&](const Box& t) { return t.holds(x, y); }))
                continue;
            if (++faults <= 4)
                first += " (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got) +
                         ", wanted " + std::to_string(wanted) + ";";
        }
    }
    if (faults == 0) return {};
    return std::to_string(faults) + " edge pixels wrong:" + first;
}

InkBounds ink_bounds(const PalettedPng& png, int colour, const Box& area) {
    InkBounds b;
    // Starts inside out, so the first hit sets all four sides: for x from 10 to 20 it begins as 21
    // and 9, and a hit at 12 makes both 12.
    b.box = {area.x2 + 1, area.y2 + 1, area.x1 - 1, area.y1 - 1};
    for (int y = std::max(area.y1, 0); y <= std::min(area.y2, png.height - 1); ++y) {
        for (int x = std::max(area.x1, 0); x <= std::min(area.x2, png.width - 1); ++x) {
            if (png.at(x, y) != colour) continue;
            ++b.pixels;
            b.box.x1 = std::min(b.box.x1, x);
            b.box.y1 = std::min(b.box.y1, y);
            b.box.x2 = std::max(b.box.x2, x);
            b.box.y2 = std::max(b.box.y2, y);
        }
    }
    return b;
}

std::uint32_t ega_rgb(int value) {
    const auto channel = [&](int low_bit, int high_bit) {
        return ((value >> low_bit) & 1) * 0xAAu + ((value >> high_bit) & 1) * 0x55u;
    };
    // Value 20 has bits 2 and 4 set, giving red 0xAA and green 0x55: 0xAA5500.
    return (channel(2, 5) << 16) | (channel(1, 4) << 8) | channel(0, 3);
}
