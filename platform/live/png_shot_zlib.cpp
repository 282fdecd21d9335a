// Screen shots for the Windows build (no Debian package ships libpng built
// for mingw, but one ships zlib): the same 8-bit paletted PNG as
// png_shot.cpp writes with libpng, its rows unfiltered as libpng leaves a
// paletted picture's, deflated by zlib at its best level.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/live/png_shot.h"
#include "platform/live/whole_file.h"

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// The rows as one zlib stream; empty when zlib fails (only out of memory).
std::vector<std::uint8_t> deflated(const std::vector<std::uint8_t>& raw) {
    uLongf length = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(length);
    if (compress2(z.data(), &length, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    z.resize(length);
    return z;
}

std::vector<std::uint8_t> png_of(const VideoMemory& video) {
    std::vector<std::uint8_t> rows;
    rows.reserve(static_cast<std::size_t>(screen_width + 1) * screen_height);
    for (int y = 0; y < screen_height; ++y) {
        rows.push_back(0);  // no filter
        const auto line = video.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen_width;
        rows.insert(rows.end(), line, line + screen_width);
    }
    const std::vector<std::uint8_t> image = deflated(rows);
    if (image.empty()) return {};

    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    put_u32(header, screen_width);
    put_u32(header, screen_height);
    header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
    put_chunk(png, "IHDR", header);
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = ega_to_rgb(video.palette[static_cast<std::size_t>(i)]);
        palette.insert(palette.end(), {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                       static_cast<std::uint8_t>(rgb)});
    }
    put_chunk(png, "PLTE", palette);
    put_chunk(png, "IDAT", image);
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace

std::string put_screen_png(std::FILE* file, const std::string& path, const VideoMemory& video) {
    const std::vector<std::uint8_t> png = png_of(video);
    if (png.empty()) return "out of memory writing " + path;
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) return "cannot write " + path;
    return {};
}

std::string write_screen_png(const std::string& path, const VideoMemory& video) {
    return write_whole_file(path, [&](std::FILE* file) { return put_screen_png(file, path, video); });
}
