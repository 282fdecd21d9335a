/*
 * Encodes the 16-colour screen as a PNG with libpng, row by row straight from the pixel array. One
 * entry point writes into a file the caller already holds open; the other passes the same encoder
 * to write_whole_file as a callback. Both answer with an empty string or a message naming the
 * path.
 */
#include "platform/live/png_shot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "platform/live/whole_file.h"

namespace {

std::string write_png(std::FILE* file, const std::string& path, const VideoMemory& video) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return "out of memory writing " + path;
    }
    // libpng reports an error by jumping back here, so this must stand before the calls that
    // write. Only plain values live past this point, so the jump skips no destructor, and png and
    // info keep their values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return "libpng failed writing " + path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = ega_to_rgb(video.palette[static_cast<std::size_t>(i)]);
        colours[i].red = static_cast<png_byte>(rgb >> 16);
        colours[i].green = static_cast<png_byte>(rgb >> 8);
        colours[i].blue = static_cast<png_byte>(rgb);
    }
    png_set_PLTE(png, info, colours, 16);
    png_write_info(png, info);
    for (int y = 0; y < screen_height; ++y) {
        png_write_row(png, video.pixels.data() + y * screen_width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

std::string put_screen_png(std::FILE* file, const std::string& path, const VideoMemory& video) {
    return write_png(file, path, video);
}

std::string write_screen_png(const std::string& path, const VideoMemory& video) {
    return write_whole_file(path, [&](std::FILE* file) { return write_png(file, path, video); });
}
