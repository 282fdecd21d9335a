// make_icon: writes the program's icon (platform/app_icon) as a PNG for the
// desktop entry and the page's web app manifest.
//
//   make_icon [--maskable] SIZE FILE.png
//
// --maskable draws it inside the middle circle of 80 % of the width, the
// part a phone's launcher keeps whatever shape it cuts, on the icon's own
// background colour.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/live/app_icon.h"

namespace {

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

// The icon drawn in the middle of a size x size square filled with the
// colour of its corner, small enough (55 %) for its corners to stay inside
// the launcher's circle of 80 %.
std::vector<std::uint32_t> maskable(int size) {
    const int inner = size * 11 / 20;
    const std::vector<std::uint32_t> icon = draw_app_icon(inner);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size) * size, icon[0]);
    const int at = (size - inner) / 2;
    for (int y = 0; y < inner; ++y)
        for (int x = 0; x < inner; ++x)
            out[static_cast<std::size_t>(y + at) * size + x + at] = icon[static_cast<std::size_t>(y) * inner + x];
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const bool mask = argc == 4 && std::string(argv[1]) == "--maskable";
    if (mask) ++argv, --argc;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon [--maskable] SIZE FILE.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: size %s is not between 16 and 1024\n", argv[1]);
        return 2;
    }
    if (!write_png(argv[2], size, mask ? maskable(size) : draw_app_icon(size))) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
