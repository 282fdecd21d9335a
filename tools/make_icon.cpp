// make_icon: writes the program's icon (platform/app_icon) as a PNG for the
// desktop entry and the page's web app manifest, or as a Windows icon
// holding every size Explorer asks for (16 to 256 pixels, each a PNG, as
// Windows Vista and later read them).
//
//   make_icon [--maskable] SIZE FILE.png
//   make_icon ico FILE.ico
//
// --maskable draws it inside the middle circle of 80 % of the width, the
// part a phone's launcher keeps whatever shape it cuts, on the icon's own
// background colour.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/live/app_icon.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void append_to(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

bool encode_png(int size, const std::vector<std::uint32_t>& rgb, Bytes& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, append_to, nullptr);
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
    return true;
}

void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// ICONDIR, one ICONDIRENTRY a size, then the images; 256 is written as 0.
bool encode_ico(Bytes& out) {
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    constexpr std::size_t count = sizeof sizes / sizeof sizes[0];
    std::vector<Bytes> images(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!encode_png(sizes[i], draw_app_icon(sizes[i]), images[i])) return false;
    put16(out, 0);
    put16(out, 1);
    put16(out, count);
    std::uint32_t offset = 6 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(sizes[i] & 0xFF));
        out.push_back(static_cast<std::uint8_t>(sizes[i] & 0xFF));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(out, 1);   // planes
        put16(out, 32);  // bits per pixel
        put32(out, static_cast<std::uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
    return true;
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

bool write_file(const char* path, const Bytes& bytes) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    const bool mask = argc == 4 && std::strcmp(argv[1], "--maskable") == 0;
    if (mask) ++argv, --argc;
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icon [--maskable] SIZE FILE.png | make_icon ico FILE.ico\n");
        return 2;
    }
    Bytes bytes;
    if (!mask && std::strcmp(argv[1], "ico") == 0) {
        if (!encode_ico(bytes)) {
            std::fprintf(stderr, "make_icon: libpng failed\n");
            return 1;
        }
    } else {
        const int size = std::atoi(argv[1]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "make_icon: size %s is not between 16 and 1024\n", argv[1]);
            return 2;
        }
        if (!encode_png(size, mask ? maskable(size) : draw_app_icon(size), bytes)) {
            std::fprintf(stderr, "make_icon: libpng failed\n");
            return 1;
        }
    }
    if (!write_file(argv[2], bytes)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
