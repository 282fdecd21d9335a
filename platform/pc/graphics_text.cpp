// Text output of the graphics library: font registration, text style and
// scale, measuring and drawing text in the stroked fonts.
//
// Scaled widths: each character's advance is scaled and rounded to whole
// pixels on its own, and the text's width is the sum of those, so every
// "e" of a line is equally wide and textwidth always equals the distance
// outtextxy moves its pen.

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/pc/emulated_pc.h"
#include "platform/pc/fonts.h"
#include "platform/pc/graphics.h"
#include "platform/pc/stroke_font.h"

namespace {

inline constexpr int grInvalidFontNum = -14;

using Ratio = TextState::Ratio;
using Scale = TextState::Scale;

// Size 1..10 as fractions of the font's own units.
constexpr std::array<Ratio, 10> size_scales = {
    {{3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {5, 2}, {3, 1}, {4, 1}}};

TextState& text_state() { return pc().text; }

// value * num / den rounded to the nearest integer, halves upwards.
std::int64_t scale_round(std::int64_t value, std::int64_t num, std::int64_t den) {
    const std::int64_t n = 2 * value * num + den;
    const std::int64_t d = 2 * den;
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

const StrokeFont& current_font() {
    static const std::array<StrokeFont, 3> built_in = {StrokeFont{}, StrokeFont::from_table(triplex_font_table()),
                                                       StrokeFont::from_table(small_font_table())};
    const auto n = static_cast<std::size_t>(text_state().font);
    return text_state().registered[n].valid() ? text_state().registered[n] : built_in[n];
}

int scaled_advance(const StrokeFont& font, unsigned char c) {
    const Ratio r = text_state().scale.across;
    return static_cast<int>(scale_round(font.advance(c), r.num, r.den));
}

std::int64_t text_length(const StrokeFont& font, const char* text) {
    std::int64_t length = 0;
    for (const char* p = text; *p != '\0'; ++p) length += scaled_advance(font, static_cast<unsigned char>(*p));
    return length;
}

bool on_screen(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
    constexpr std::int64_t far = 1 << 24;  // beyond any sensible scale: never drawn
    for (std::int64_t v : {x1, y1, x2, y2})
        if (v < -far || v > far) return false;
    return std::max(x1, x2) >= 0 && std::min(x1, x2) < screen_width && std::max(y1, y2) >= 0 &&
           std::min(y1, y2) < screen_height;
}

}  // namespace

// As with the library, a registered table must stay in memory: text reads
// its strokes from there.
int registerfarbgifont(const void* font_table) {
    const StrokeFont font = StrokeFont::from_table(font_table);
    if (!font.valid()) {
        set_graph_error(grInvalidFont);
        return grInvalidFont;
    }
    text_state().registered[static_cast<std::size_t>(font.font_number())] = font;
    return font.font_number();
}

void settextstyle(int font, int direction, int size) {
    if (font != TRIPLEX_FONT && font != SMALL_FONT) {
        set_graph_error(grInvalidFontNum);
        return;
    }
    text_state().font = font;
    text_state().direction = direction == VERT_DIR ? VERT_DIR : HORIZ_DIR;
    if (size <= 0) {
        text_state().scale = text_state().user;
    } else {
        const Ratio r = size_scales[static_cast<std::size_t>(std::min(size, 10) - 1)];
        text_state().scale = {r, r};
    }
}

void setusercharsize(int mul_x, int div_x, int mul_y, int div_y) {
    if (mul_x <= 0 || div_x <= 0 || mul_y <= 0 || div_y <= 0) return;
    text_state().user = {{mul_x, div_x}, {mul_y, div_y}};
    text_state().scale = text_state().user;
}

int textwidth(const char* text) {
    if (text == nullptr) return 0;
    return static_cast<int>(std::min<std::int64_t>(text_length(current_font(), text), 0x7FFFFFFF));
}

int textheight(const char* /*text*/) {
    const StrokeFont& font = current_font();
    const Ratio r = text_state().scale.up;
    return static_cast<int>(scale_round(font.units_above() + font.units_below(), r.num, r.den));
}

void outtextxy(int x, int y, const char* text) {
    if (text != nullptr) {
        const StrokeFont& font = current_font();
        const Scale s = text_state().scale;
        const std::int64_t sub_across = static_cast<std::int64_t>(s.across.den) * font.subunits();
        const std::int64_t sub_up = static_cast<std::int64_t>(s.up.den) * font.subunits();
        const std::int64_t above = scale_round(font.units_above(), s.up.num, s.up.den);
        const bool upward = text_state().direction == VERT_DIR;
        // Horizontal: the baseline runs at y + above. Upward: the text is
        // turned a quarter left, so the baseline runs down at x + above and
        // the first character stands at the bottom of the box.
        const std::int64_t base = upward ? x + above : y + above;
        const std::int64_t start = upward ? y + text_length(font, text) : x;
        const int colour = getcolor();
        std::int64_t pen = 0;
        for (const char* p = text; *p != '\0'; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            font.for_each_segment(c, [&](int gx1, int gy1, int gx2, int gy2) {
                const std::int64_t a1 = pen + scale_round(gx1, s.across.num, sub_across);
                const std::int64_t a2 = pen + scale_round(gx2, s.across.num, sub_across);
                const std::int64_t h1 = scale_round(gy1, s.up.num, sub_up);
                const std::int64_t h2 = scale_round(gy2, s.up.num, sub_up);
                const std::int64_t x1 = upward ? base - h1 : start + a1;
                const std::int64_t y1 = upward ? start - a1 : base - h1;
                const std::int64_t x2 = upward ? base - h2 : start + a2;
                const std::int64_t y2 = upward ? start - a2 : base - h2;
                if (on_screen(x1, y1, x2, y2))
                    draw_line_clipped(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                                      static_cast<int>(y2), colour);
            });
            pen += scaled_advance(font, c);
        }
    }
    platform_call();
}
