#pragma once
// The font converter's glyph model: Hershey glyphs as read, the metrics of
// our two fonts, and glyphs placed in their advance boxes in font units.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/stroke_font.h"

struct Point {
    double x = 0;
    double y = 0;
};
using Stroke = std::vector<Point>;

// In Hershey units: origin in the glyph, y downwards, baseline at y = 9.
struct HersheyGlyph {
    double left = 0;
    double right = 0;
    std::vector<Stroke> strokes;
    bool fills_cell = false;  // box drawing: spans the advance edge to edge
    int advance = 0;          // 0: the font's table (or the base glyph's) decides
};

inline constexpr double hershey_baseline = 9;
inline constexpr double hershey_cap_height = 21;

struct FontRecipe {
    int font_number = 0;
    int units_above = 0;
    int units_below = 0;
    int subunits = 16;
    double x_scale = 1;              // font units per Hershey unit across
    double side_gap = 1;             // font units kept clear left and right of the ink
    bool centre_ink = false;         // centre each glyph's ink in its advance, not its margins
    bool heavy = false;              // drawn strokes of our own get a parallel twin
    double double_line_gap = 3;      // Hershey units between box-drawing double lines
    int cell_advance = 6;            // box-drawing and block glyphs
    int mark_advance = 6;            // the neutral mark for bytes without a glyph design
    std::array<int, 95> advances{};  // codes 32..126, font units
};

FontRecipe small_font_recipe();
FontRecipe triplex_font_recipe();

// In font units: x right of the glyph's left edge, y up from the baseline.
struct PlacedGlyph {
    int advance = 0;
    std::vector<Stroke> strokes;
};

// Every glyph from first_code to last_code, fitted to its advance.
std::vector<PlacedGlyph> place_glyphs(const FontRecipe& recipe, const std::vector<HersheyGlyph>& hershey);

// The glyph for an ASCII code 32..126: the Hershey one, with a few
// replaced where the Hershey set has a different symbol.
HersheyGlyph ascii_glyph(int code, const FontRecipe& recipe, const std::vector<HersheyGlyph>& ascii);

// Glyph designs for codes 127..254 (the PC's code page 437: accented
// letters, symbols, box drawing), built from the ASCII glyphs at index
// code - 32 and strokes of our own.
HersheyGlyph extended_glyph(int code, const FontRecipe& recipe, const std::vector<HersheyGlyph>& ascii);
