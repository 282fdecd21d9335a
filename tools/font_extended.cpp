// Glyphs for codes 127..254, laid out as the PC's code page 437: accented
// letters built from the ASCII glyphs plus marks, a few symbols, the box
// drawing and block characters, and a small neutral diamond for the rest.
// All in Hershey units (y down, x-height at -5, capitals at -12, baseline 9).
// Long because it is a table: one short entry a glyph, 128 of them.

#include <cmath>
#include <numbers>

#include "tools/font_glyphs.h"

namespace {

// Makes the glyphs beyond plain ASCII by reusing letters of the Hershey set and adding strokes.
// extended_glyph looks a code up in the accent table, then in the box-line table, then in a
// switch, and falls back to a diamond, so the first match wins. The designs are put together by
// Builder, which only reads the recipe and the ASCII glyphs and hands back new glyphs by value.
// Strokes, margins and advance leave here unfitted: place_glyphs scales them afterwards, and
// margins or advance set wrongly here show up there as shifted or squeezed ink. ascii_glyph serves
// codes 32..126 and changes only the caret.
constexpr double x_height = -5;
// The baseline at 9 less the capital height of 21 gives -12.
constexpr double cap_top = -12;
constexpr double box_top = -12;  // the font box, above and below the baseline
// place() maps y to (9 - y) * units_above / 21, so in the small font the box runs from (9 + 12) /
// 3 = 7 units above the baseline to (9 - 15) / 3 = -2 below it, matching units_above and
// units_below.
constexpr double box_bottom = 15;

enum class Mark { none, acute, grave, circumflex, diaeresis, ring, tilde, cedilla };

// Holds references, so the recipe and the ASCII glyphs must outlive it. The glyph vector has to
// cover codes 32..126, since base() indexes it without a check.
struct Builder {
    const FontRecipe& recipe;
    const std::vector<HersheyGlyph>& ascii;

    // Copies a letter and gives it the advance from the recipe's table, because place_glyphs reads
    // the advance of extended codes from the glyph itself. An accented "e" thus stays as wide as
    // the plain one, 16 units in the triplex font. Characters below 32 are not allowed: the index
    // would wrap round.
    HersheyGlyph base(char c) const {
        HersheyGlyph g = ascii[static_cast<std::size_t>(c - 32)];
        g.advance = recipe.advances[static_cast<std::size_t>(c - 32)];
        return g;
    }

    // Our own strokes; the triplex font draws each with a parallel twin so
    // that it carries the weight of the triple-stroked letters.
    void draw(HersheyGlyph& g, Stroke s) const {
        if (recipe.heavy) {
            double dx = 0;
            double dy = 0;
            // Sums the path length along each axis rather than the net distance, which would be
            // zero for a closed outline.
            for (std::size_t i = 1; i < s.size(); ++i) {
                dx += std::abs(s[i].x - s[i - 1].x);
                dy += std::abs(s[i].y - s[i - 1].y);
            }
            Stroke twin = s;
            // The twin moves across the stroke's main direction: a level line gets a copy 0.8
            // lower, an upright one a copy 0.8 to the right. A tie, as in the circumflex with 7
            // each way, moves in x.
            for (Point& p : twin) (dx > dy ? p.y : p.x) += 0.8;
            g.strokes.push_back(std::move(twin));
        }
        g.strokes.push_back(std::move(s));
    }

    // A small diamond that bypasses draw(), so it gets no twin. The heavy font enlarges it by 1.4
    // instead and adds a short bar inside to fill it: radius 1 gives an outline 2.8 wide round a
    // bar 1 wide.
    void dot(HersheyGlyph& g, double x, double y, double r) const {
        const double k = recipe.heavy ? 1.4 : 1.0;
        g.strokes.push_back({{x - r * k, y}, {x, y - r * k}, {x + r * k, y}, {x, y + r * k}, {x - r * k, y}});
        if (recipe.heavy) g.strokes.push_back({{x - r * 0.5, y}, {x + r * 0.5, y}});
    }

    // Angles start at the right and run anticlockwise on screen, as the sine is subtracted while y
    // points down; 0 to 180 is therefore the upper half. The 17 points include both ends, which
    // closes a full circle.
    void circle(HersheyGlyph& g, double cx, double cy, double r, double from_deg = 0, double to_deg = 360) const {
        Stroke s;
        const int steps = 16;
        for (int i = 0; i <= steps; ++i) {
            const double a = (from_deg + (to_deg - from_deg) * i / steps) * std::numbers::pi / 180;
            s.push_back({cx + r * std::cos(a), cy - r * std::sin(a)});
        }
        draw(g, std::move(s));
    }

    // Middle of the horizontal extent of the strokes, ignoring the margins. Without any points lo
    // stays above hi and the result is 0.
    static double ink_centre(const HersheyGlyph& g) {
        double lo = 1e9;
        double hi = -1e9;
        for (const Stroke& s : g.strokes)
            for (const Point& p : s) {
                lo = std::min(lo, p.x);
                hi = std::max(hi, p.x);
            }
        return lo <= hi ? (lo + hi) / 2 : 0;
    }

    // Centres the mark on the ink present at the call, so the letter must be complete and any old
    // dot gone by then. Margins and advance stay those of the letter.
    void mark(HersheyGlyph& g, Mark m, bool capital) const {
        const double x = ink_centre(g);
        // Upper edge of the mark: -17 over capitals, -10.5 over small letters. An acute is 3.5
        // high, so it ends at -13.5 or -7, clear of the letter tops at -12 and -5.
        const double top = capital ? cap_top - 5 : x_height - 5.5;
        switch (m) {
        case Mark::none: break;
        case Mark::acute: draw(g, {{x - 1.5, top + 3.5}, {x + 2, top}}); break;
        case Mark::grave: draw(g, {{x - 2, top}, {x + 1.5, top + 3.5}}); break;
        case Mark::circumflex: draw(g, {{x - 3.5, top + 3.5}, {x, top}, {x + 3.5, top + 3.5}}); break;
        case Mark::diaeresis:
            dot(g, x - 3, top + 2, 1);
            dot(g, x + 3, top + 2, 1);
            break;
        case Mark::ring: circle(g, x, top + 1.5, 2); break;
        case Mark::tilde:
            draw(g, {{x - 4.5, top + 3}, {x - 2.5, top + 1}, {x + 2.5, top + 3}, {x + 4.5, top + 1}});
            break;
        // The one mark that ignores top: it hangs from the baseline at 9 down to 14.5, just inside
        // the box bottom of 15.
        case Mark::cedilla:
            draw(g, {{x + 0.5, hershey_baseline}, {x - 0.5, 11}, {x + 1.5, 12}, {x + 1.5, 13.5}, {x - 2, 14.5}});
            break;
        }
    }

    HersheyGlyph accented(char c, Mark m) const {
        HersheyGlyph g = base(c);
        if (c == 'i') {  // dotless: drop the strokes above the x-height
            // A stroke goes only if all its points lie at y = -6 or higher up; one point lower
            // keeps it whole, so the stem survives. This has to run before mark(), whose new
            // strokes over an "i" lie in the same region and would be erased too.
            std::erase_if(g.strokes, [](const Stroke& s) {
                for (const Point& p : s)
                    if (p.y > x_height - 1) return false;
                return true;
            });
        }
        mark(g, m, c >= 'A' && c <= 'Z');
        return g;
    }

    // Another glyph shrunk by k and moved, e.g. for superscripts.
    HersheyGlyph scaled(char c, double k, double dx, double dy) const {
        // Scales about the origin, not the baseline, so dy has to make up for the shift. Margins
        // and advance keep their full size.
        HersheyGlyph g = base(c);
        for (Stroke& s : g.strokes)
            for (Point& p : s) p = {p.x * k + dx, p.y * k + dy};
        return g;
    }

    // An empty glyph with margins equal on both sides, so that x = 0 is its centre when place()
    // goes by the margins.
    HersheyGlyph plain(int advance, double half_width) const {
        HersheyGlyph g;
        g.left = -half_width;
        g.right = half_width;
        g.advance = advance;
        return g;
    }

    HersheyGlyph neutral() const {
        HersheyGlyph g = plain(recipe.mark_advance, 6);
        draw(g, {{0, -2}, {3.5, 2}, {0, 6}, {-3.5, 2}, {0, -2}});
        return g;
    }

    HersheyGlyph rotated(char c) const {  // turned half round, as for inverted ! and ?
        HersheyGlyph g = base(c);
        // Negating both axes is a half turn, not a mirror image. The pivot is y = 2, midway
        // between x-height and baseline, so -5 and 9 change places.
        for (Stroke& s : g.strokes)
            for (Point& p : s) p = {-p.x, 4 - p.y};
        // The margins turn with the ink: -3 and 5 become -5 and 3.
        std::swap(g.left, g.right);
        g.left = -g.left;
        g.right = -g.right;
        return g;
    }

    // A box-drawing cell: weights (0 none, 1 single, 2 double) of the lines
    // from the centre to the left, right, top and bottom edges.
    HersheyGlyph box(int left, int right, int up, int down) const {
        // With fills_cell set, place() stretches the 16 units between the margins over the whole
        // advance and leaves no side gap, so lines in neighbouring cells join.
        HersheyGlyph g = plain(recipe.cell_advance, 8);
        g.fills_cell = true;
        const double cx = 0;
        const double cy = (box_top + box_bottom) / 2;
        const double d = recipe.double_line_gap / 2;
        // Weight 0 draws nothing, 1 a single line, 2 a pair set d to either side, across the
        // line's direction. Strokes are pushed directly, so the heavy font adds no twins that
        // would blur single and double.
        auto lines = [&](int weight, Point from, Point to, bool horizontal) {
            if (weight == 1) g.strokes.push_back({from, to});
            for (double o : {-d, d}) {
                if (weight != 2) break;
                const Point a = horizontal ? Point{from.x, from.y + o} : Point{from.x + o, from.y};
                const Point b = horizontal ? Point{to.x, to.y + o} : Point{to.x + o, to.y};
                g.strokes.push_back({a, b});
            }
        };
        const double reach = d;  // a double line meets its crossing line's outer edge
        // An arm normally stops at the centre, but runs d past it when a crossing arm is double.
        // For code 181 in the small font (d = 1.5, cy = 1.5) the upper arm ends at y = 3 and the
        // lower starts at 0, so both lines of the double left arm meet the upright.
        lines(left, {-8, cy}, {cx + (up == 2 || down == 2 ? reach : 0), cy}, true);
        lines(right, {cx - (up == 2 || down == 2 ? reach : 0), cy}, {8, cy}, true);
        lines(up, {cx, box_top}, {cx, cy + (left == 2 || right == 2 ? reach : 0)}, false);
        lines(down, {cx, cy - (left == 2 || right == 2 ? reach : 0)}, {cx, box_bottom}, false);
        return g;
    }

    // Shades and blocks: evenly spaced horizontal lines over part of the cell.
    HersheyGlyph hatch(double x0, double x1, double y0, double y1, int lines, bool outline) const {
        HersheyGlyph g = plain(recipe.cell_advance, 8);
        g.fills_cell = true;
        for (int i = 0; i < lines; ++i) {
            // Puts each line in the middle of its band, leaving half a spacing at both ends: 3
            // lines from -12 to 15 fall at -7.5, 1.5 and 10.5.
            const double y = y0 + (y1 - y0) * (i + 0.5) / lines;
            g.strokes.push_back({{x0, y}, {x1, y}});
        }
        if (outline) g.strokes.push_back({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
        return g;
    }

    // Borrows only margins and advance from width_of; the letter's own strokes are thrown away
    // before the new ones go in.
    HersheyGlyph symbol(std::initializer_list<Stroke> strokes, char width_of = 'o') const {
        HersheyGlyph g = base(width_of);
        g.strokes.clear();
        for (const Stroke& s : strokes) draw(g, s);
        return g;
    }

    // Only the added strokes pass through draw() and get twins in the heavy font; those already in
    // the glyph stay as they are.
    HersheyGlyph with(HersheyGlyph g, std::initializer_list<Stroke> strokes) const {
        for (const Stroke& s : strokes) draw(g, s);
        return g;
    }
};

struct Accent {
    int code;
    char base;
    Mark mark;
};
// Mark::none, used for 159, yields the bare letter. Codes listed here never reach the switch in
// extended_glyph.
constexpr Accent accents[] = {
    {128, 'C', Mark::cedilla},    {129, 'u', Mark::diaeresis}, {130, 'e', Mark::acute},
    {131, 'a', Mark::circumflex}, {132, 'a', Mark::diaeresis}, {133, 'a', Mark::grave},
    {134, 'a', Mark::ring},       {135, 'c', Mark::cedilla},   {136, 'e', Mark::circumflex},
    {137, 'e', Mark::diaeresis},  {138, 'e', Mark::grave},     {139, 'i', Mark::diaeresis},
    {140, 'i', Mark::circumflex}, {141, 'i', Mark::grave},     {142, 'A', Mark::diaeresis},
    {143, 'A', Mark::ring},       {144, 'E', Mark::acute},     {147, 'o', Mark::circumflex},
    {148, 'o', Mark::diaeresis},  {149, 'o', Mark::grave},     {150, 'u', Mark::circumflex},
    {151, 'u', Mark::grave},      {152, 'y', Mark::diaeresis}, {153, 'O', Mark::diaeresis},
    {154, 'U', Mark::diaeresis},  {159, 'f', Mark::none},      {160, 'a', Mark::acute},
    {161, 'i', Mark::acute},      {162, 'o', Mark::acute},     {163, 'u', Mark::acute},
    {164, 'n', Mark::tilde},      {165, 'N', Mark::tilde},
};

// The weights stand in the order of box()'s parameters; swapping two fields would still compile
// but turn the pieces round.
struct BoxLines {
    int code;
    int left, right, up, down;
};
constexpr BoxLines box_lines[] = {
    {179, 0, 0, 1, 1}, {180, 1, 0, 1, 1}, {181, 2, 0, 1, 1}, {182, 1, 0, 2, 2}, {183, 1, 0, 0, 2}, {184, 2, 0, 0, 1},
    {185, 2, 0, 2, 2}, {186, 0, 0, 2, 2}, {187, 2, 0, 0, 2}, {188, 2, 0, 2, 0}, {189, 1, 0, 2, 0}, {190, 2, 0, 1, 0},
    {191, 1, 0, 0, 1}, {192, 0, 1, 1, 0}, {193, 1, 1, 1, 0}, {194, 1, 1, 0, 1}, {195, 0, 1, 1, 1}, {196, 1, 1, 0, 0},
    {197, 1, 1, 1, 1}, {198, 0, 2, 1, 1}, {199, 0, 1, 2, 2}, {200, 0, 2, 2, 0}, {201, 0, 2, 0, 2}, {202, 2, 2, 2, 0},
    {203, 2, 2, 0, 2}, {204, 0, 2, 2, 2}, {205, 2, 2, 0, 0}, {206, 2, 2, 2, 2}, {207, 2, 2, 1, 0}, {208, 1, 1, 2, 0},
    {209, 2, 2, 0, 1}, {210, 1, 1, 0, 2}, {211, 0, 1, 2, 0}, {212, 0, 2, 1, 0}, {213, 0, 2, 0, 1}, {214, 0, 1, 0, 2},
    {215, 1, 1, 2, 2}, {216, 2, 2, 1, 1}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};

}  // namespace

// The code must be 32..126, as it is used as an index unchecked. The advance is not filled in
// here: place_glyphs passes the table's width separately for these codes.
HersheyGlyph ascii_glyph(int code, const FontRecipe& recipe, const std::vector<HersheyGlyph>& ascii) {
    const Builder b{recipe, ascii};
    HersheyGlyph g = ascii[static_cast<std::size_t>(code - 32)];
    if (code == '^') {  // the Hershey sets have an arrow here; a caret reads better
        g.strokes.clear();
        b.draw(g, {{-5, -7}, {0, -12}, {5, -7}});
    }
    return g;
}

HersheyGlyph extended_glyph(int code, const FontRecipe& recipe, const std::vector<HersheyGlyph>& ascii) {
    const Builder b{recipe, ascii};
    for (const Accent& a : accents)
        if (a.code == code) return b.accented(a.base, a.mark);
    for (const BoxLines& l : box_lines)
        if (l.code == code) return b.box(l.left, l.right, l.up, l.down);
    const double mid = (x_height + hershey_baseline) / 2;  // middle of the lowercase
    switch (code) {
    case 127: return b.symbol({{{-6, 9}, {-6, -1}, {0, -7}, {6, -1}, {6, 9}, {-6, 9}}});  // house
    case 155: return b.with(b.base('c'), {{{0, -8}, {0, 12}}});                           // cent
    case 157: return b.with(b.base('Y'), {{{-6, 0}, {6, 0}}, {{-6, 4}, {6, 4}}});         // yen
    case 166: return b.with(b.scaled('a', 0.6, 0, -9), {{{-4, -1}, {4, -1}}});            // ordinal a
    case 167: return b.with(b.scaled('o', 0.6, 0, -9), {{{-4, -1}, {4, -1}}});            // ordinal o
    case 168: return b.rotated('?');
    case 169: return b.symbol({{{-7, 3}, {-7, -3}, {7, -3}}});  // reversed not
    case 170: return b.symbol({{{-7, -3}, {7, -3}, {7, 3}}});   // not
    case 173: return b.rotated('!');
    case 174: {
        // Half size with dy = 1 leaves y = 2 where it is, so the pair stays level with the middle
        // of the lowercase.
        HersheyGlyph g = b.scaled('<', 0.5, -3, 1);
        const HersheyGlyph second = b.scaled('<', 0.5, 3, 1);
        g.strokes.insert(g.strokes.end(), second.strokes.begin(), second.strokes.end());
        g.advance = b.base('o').advance;
        return g;
    }
    case 175: {
        HersheyGlyph g = b.scaled('>', 0.5, -3, 1);
        const HersheyGlyph second = b.scaled('>', 0.5, 3, 1);
        g.strokes.insert(g.strokes.end(), second.strokes.begin(), second.strokes.end());
        // Both angle quotes take the width of "o" so that they match: in the small font ">" is
        // only 5 wide, while "<" and "o" are 6.
        g.advance = b.base('o').advance;
        return g;
    }
    // The number of lines sets the darkness of the three shades; the solid blocks below add an
    // outline so that they reach their edges.
    case 176: return b.hatch(-8, 8, box_top, box_bottom, 3, false);
    case 177: return b.hatch(-8, 8, box_top, box_bottom, 5, false);
    case 178: return b.hatch(-8, 8, box_top, box_bottom, 9, false);
    case 219: return b.hatch(-8, 8, box_top, box_bottom, 9, true);
    // The lower and upper halves (220 and 223) meet at 1.5, the middle of the box.
    case 220: return b.hatch(-8, 8, 1.5, box_bottom, 5, true);
    case 221: return b.hatch(-8, 0, box_top, box_bottom, 9, true);
    case 222: return b.hatch(0, 8, box_top, box_bottom, 9, true);
    case 223: return b.hatch(-8, 8, box_top, 1.5, 5, true);
    case 226: return b.symbol({{{-6, 9}, {-6, -12}, {7, -12}, {7, -9}}}, 'L');                 // Gamma
    case 227: return b.symbol({{{-8, -5}, {8, -5}}, {{-4, -5}, {-4, 9}}, {{4, -5}, {4, 9}}});  // pi
    case 228: return b.symbol({{{7, -9}, {7, -12}, {-7, -12}, {1, -1.5}, {-7, 9}, {7, 9}, {7, 6}}}, 'E');
    case 229: return b.with(b.base('o'), {{{0, -5}, {8, -5}}});       // sigma
    case 230: return b.with(b.base('u'), {{{-6, -5}, {-6, 16}}});     // micro
    case 233: return b.with(b.base('O'), {{{-4, -1.5}, {4, -1.5}}});  // Theta
    case 237: return b.with(b.base('o'), {{{0, -12}, {0, 16}}});      // phi
    case 239: {
        HersheyGlyph g = b.symbol({{{-6, 9}, {-6, 0}}, {{6, 0}, {6, 9}}});  // intersection
        // The half circle ends at (6, 0) and (-6, 0), exactly where the two legs begin.
        b.circle(g, 0, 0, 6, 0, 180);
        return g;
    }
    case 240: return b.symbol({{{-7, -6}, {7, -6}}, {{-7, -1.5}, {7, -1.5}}, {{-7, 3}, {7, 3}}});
    case 241: return b.symbol({{{0, -10}, {0, 2}}, {{-7, -4}, {7, -4}}, {{-7, 7}, {7, 7}}});
    case 242: return b.symbol({{{-6, -11}, {6, -5.5}, {-6, 0}}, {{-6, 5}, {6, 5}}});
    case 243: return b.symbol({{{6, -11}, {-6, -5.5}, {6, 0}}, {{-6, 5}, {6, 5}}});
    case 246: {
        HersheyGlyph g = b.symbol({{{-7, -1.5}, {7, -1.5}}});  // divide
        b.dot(g, 0, -6.5, 1);
        b.dot(g, 0, 3.5, 1);
        return g;
    }
    case 247: return b.symbol({{{-7, -3}, {-4, -5}, {4, -1}, {7, -3}}, {{-7, 3}, {-4, 1}, {4, 5}, {7, 3}}});
    case 248: {
        HersheyGlyph g = b.plain(b.base('o').advance, 6);  // degree
        b.circle(g, 0, -9, 2.5);
        return g;
    }
    case 249: {
        HersheyGlyph g = b.plain(b.base('.').advance, 3);
        // mid is 2, so the dot sits at y = 1. Code 250 differs only in its smaller radius.
        b.dot(g, 0, mid - 1, 1.2);
        return g;
    }
    case 250: {
        HersheyGlyph g = b.plain(b.base('.').advance, 3);
        b.dot(g, 0, mid - 1, 0.7);
        return g;
    }
    case 251: return b.symbol({{{-7, 0}, {-4, -2}, {0, 9}, {6, -14}, {9, -14}}});  // root
    // Halving and moving by -9.5 takes the x-height from -5 to -12 and the baseline from 9 to -5,
    // so the small letter hangs from the capital line.
    case 252: return b.scaled('n', 0.5, 0, -9.5);
    case 253: return b.scaled('2', 0.5, 0, -6);
    case 254: {
        HersheyGlyph g = b.plain(b.base('o').advance, 6);
        // Nine lines; 1.25 is exact in binary, so y reaches 7 without rounding and the last line
        // is drawn.
        for (double y = -3; y <= 7; y += 1.25) g.strokes.push_back({{-5, y}, {5, y}});
        return g;
    }
    // Codes without a design, such as 145, 156 and 225, end up here and take the recipe's
    // mark_advance.
    default: return b.neutral();
    }
}
