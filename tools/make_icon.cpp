// make_icon: draws the program's icon, a 3 x 3 corner of the well: square
// blocks in the game's light magenta, yellow and white, with the black gaps
// between them and a yellow row along the bottom about to be wiped.
//
//   make_icon SIZE FILE.png

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/emulated_pc.h"

namespace {

// Palette entries of the blocks, top row first.
constexpr std::array<std::array<int, 3>, 3> blocks = {{
    {13, 15, 13},
    {15, 13, 14},
    {14, 14, 14},
}};

std::vector<std::uint32_t> draw(int size) {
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

bool write_png(const char* path, int size, const std::vector<std::uint32_t>& rgb) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> line(static_cast<std::size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = rgb[static_cast<std::size_t>(y) * size + x];
            line[x * 3 + 0] = static_cast<png_byte>(c >> 16);
            line[x * 3 + 1] = static_cast<png_byte>(c >> 8);
            line[x * 3 + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon SIZE FILE.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: size %s is not between 16 and 1024\n", argv[1]);
        return 2;
    }
    if (!write_png(argv[2], size, draw(size))) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
