// The metrics of the two fonts and the fitting of Hershey strokes into our
// advance widths.

#include "tools/font_glyphs.h"

#include <algorithm>
#include <limits>

FontRecipe small_font_recipe() {
    FontRecipe s;
    s.font_number = 2;
    s.units_above = 7;
    s.units_below = 2;
    s.x_scale = 0.3;
    s.side_gap = 0.6;
    s.centre_ink = true;  // nearly every advance is 6: even spacing matters more
    s.double_line_gap = 3;
    s.cell_advance = 6;
    s.mark_advance = 6;
    for (int c = 32; c <= 126; ++c) {
        int w = 6;
        switch (c) {
        case '!': w = 2; break;
        case '|': w = 3; break;
        case '\'':
        case '.': w = 4; break;
        case '%': w = 7; break;
        case '"':
        case '(':
        case ')':
        case ':':
        case ';':
        case '>':
        case 'I':
        case '[':
        case ']':
        case 'f':
        case 'i':
        case 'l':
        case 't': w = 5; break;
        default: break;
        }
        s.advances[static_cast<std::size_t>(c - 32)] = w;
    }
    return s;
}

FontRecipe triplex_font_recipe() {
    FontRecipe s;
    s.font_number = 1;
    s.units_above = 24;
    s.units_below = 7;
    s.x_scale = 1.0;
    s.side_gap = 1.0;
    s.heavy = true;
    s.double_line_gap = 2.5;
    s.cell_advance = 16;
    s.mark_advance = 16;
    // Codes 32..126: the Hershey widths at about 0.92, narrow punctuation
    // and brackets, digits of 21, and a few letters ("P", "e", "s", "!",
    // space) tuned so that "Paused!" and "Game Over!" fill their boxes alike.
    s.advances = {9,  6,  11, 19, 19, 22, 22, 7,  10, 10, 14, 18, 7,  18, 7,  15,  //  !"#$%&'()*+,-./
                  21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 7,  7,  18, 18, 18, 16,  // 0-9:;<=>?
                  25, 18, 20, 19, 20, 19, 18, 21, 22, 11, 15, 20, 17, 24, 22, 20,  // @A-O
                  19, 20, 20, 18, 18, 22, 18, 22, 18, 20, 18, 10, 13, 10, 14, 16,  // P-Z[\]^_
                  7,  18, 19, 17, 19, 16, 13, 17, 21, 11, 12, 20, 11, 32, 21, 18,  // `a-o
                  19, 18, 16, 15, 14, 21, 17, 22, 18, 17, 17, 10, 4,  10, 18};     // p-z{|}~
    return s;
}

namespace {

struct Box {
    double x0 = std::numeric_limits<double>::max();
    double x1 = std::numeric_limits<double>::lowest();
    bool empty() const { return x0 > x1; }
};

Box ink_of(const HersheyGlyph& g) {
    Box b;
    for (const Stroke& s : g.strokes)
        for (const Point& p : s) {
            b.x0 = std::min(b.x0, p.x);
            b.x1 = std::max(b.x1, p.x);
        }
    return b;
}

// Hershey glyph to font units in an advance box of the given width. The
// glyph keeps the centre its margins give it (its ink centre where the
// margins are equal, as Triplex "J" has them), is pushed clear of the box
// edges by the side gap, and is narrowed where its ink is wider than the box
// allows.
PlacedGlyph place(const FontRecipe& recipe, const HersheyGlyph& g, int advance) {
    PlacedGlyph out;
    out.advance = advance;
    const double y_scale = recipe.units_above / hershey_cap_height;
    const Box ink = ink_of(g);
    if (ink.empty()) return out;
    double x_scale = recipe.x_scale;
    double centre = g.left < g.right && !recipe.centre_ink ? (g.left + g.right) / 2 : (ink.x0 + ink.x1) / 2;
    double offset = advance / 2.0;
    if (g.fills_cell) {
        x_scale = advance / (g.right - g.left);
        centre = g.left;
        offset = 0;
    } else {
        const double room = advance - 2 * recipe.side_gap;
        const double width = (ink.x1 - ink.x0) * x_scale;
        if (width > room) {
            x_scale = std::max(room, 0.0) / (ink.x1 - ink.x0);
            centre = (ink.x0 + ink.x1) / 2;
        } else {
            const double left = offset + (ink.x0 - centre) * x_scale;
            const double right = offset + (ink.x1 - centre) * x_scale;
            if (left < recipe.side_gap) offset += recipe.side_gap - left;
            if (right > advance - recipe.side_gap) offset -= right - (advance - recipe.side_gap);
        }
    }
    for (const Stroke& s : g.strokes) {
        Stroke placed;
        for (const Point& p : s)
            placed.push_back({offset + (p.x - centre) * x_scale, (hershey_baseline - p.y) * y_scale});
        out.strokes.push_back(std::move(placed));
    }
    return out;
}

}  // namespace

std::vector<PlacedGlyph> place_glyphs(const FontRecipe& recipe, const std::vector<HersheyGlyph>& hershey) {
    std::vector<PlacedGlyph> glyphs;
    for (int code = stroke_format::first_code; code <= 126; ++code)
        glyphs.push_back(
            place(recipe, ascii_glyph(code, recipe, hershey), recipe.advances[static_cast<std::size_t>(code - 32)]));
    for (int code = 127; code <= stroke_format::last_code; ++code) {
        const HersheyGlyph g = extended_glyph(code, recipe, hershey);
        glyphs.push_back(place(recipe, g, g.advance > 0 ? g.advance : recipe.mark_advance));
    }
    return glyphs;
}
