/*
 * Loads a PNG's size, palette and pixel indices through libpng. The outer function owns the file
 * handle and closes it whether or not the inner one succeeds.
 */
#include "tests/support/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace {
bool read_png(std::FILE* file, PalettedPng& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value, so a failure in a later
    // call ends in this branch, which frees both structs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
        for (int i = 0; i < count; ++i) {
            // Red 255, green 128, blue 0 packs to 0xFF8000.
            out.palette.push_back((std::uint32_t{colours[i].red} << 16) | (std::uint32_t{colours[i].green} << 8) |
                                  colours[i].blue);
        }
    }
    // Other formats keep their size and palette but leave the indices empty.
    if (out.bit_depth == 8 && out.colour_type == PNG_COLOR_TYPE_PALETTE) {
        out.indices.resize(static_cast<std::size_t>(out.width * out.height));
        for (int y = 0; y < out.height; ++y) png_read_row(png, out.indices.data() + y * out.width, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
}  // namespace

PalettedPng read_paletted_png(const std::string& path) {
    PalettedPng out;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return out;
    // An error halfway through may have filled some fields; a fresh object drops them.
    if (!read_png(file, out)) out = PalettedPng{};
    std::fclose(file);
    return out;
}
