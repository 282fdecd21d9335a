#include "platform/live/app_icon.h"

#include <algorithm>
#include <array>

#include "platform/pc/emulated_pc.h"

namespace {

// Palette entries of the blocks, top row first.
constexpr std::array<std::array<int, 3>, 3> blocks = {{
    {13, 15, 13},
    {15, 13, 14},
    {14, 14, 14},
}};

}  // namespace

std::vector<std::uint32_t> draw_app_icon(int size) {
    // In the game a block is 37 pixels with a 2-pixel gap: keep that ratio,
    // but never let a gap vanish at small sizes.
    // The border round the outside matches the gaps, or is a pixel or so
    // wider, so that the picture stays centred.
    const int gap = std::max(1, (size * 2 + 59) / 119);
    int cell = (size - 4 * gap) / 3;
    while (cell > 1 && ((size - 3 * cell - 2 * gap) % 2 != 0 || size - 3 * cell - 2 * gap < 2 * gap)) --cell;
    const int border = (size - 3 * cell - 2 * gap) / 2;
    const int margin = border - gap;
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(size) * size, 0x000000);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const std::uint32_t colour = ega_to_rgb(default_palette[blocks[row][col]]);
            const int x0 = margin + gap + col * (cell + gap);
            const int y0 = margin + gap + row * (cell + gap);
            for (int y = y0; y < y0 + cell; ++y)
                for (int x = x0; x < x0 + cell; ++x) rgb[static_cast<std::size_t>(y) * size + x] = colour;
        }
    }
    return rgb;
}
