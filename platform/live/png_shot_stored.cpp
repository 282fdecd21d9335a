// Screen shots written without libpng, for the Windows build of the
// headless runner (no Debian package ships libpng or zlib built for
// mingw): the same 8-bit paletted PNG as png_shot.cpp, its pixels in
// uncompressed deflate blocks (some 300 KB a shot instead of a few KB).

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/live/png_shot.h"
#include "platform/live/whole_file.h"

namespace {

// Table-driven CRC-32, low bit first. The inversions on entry and exit cancel between calls, so
// passing an earlier result as crc carries on over the next piece of data.
std::uint32_t crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// High byte first, as PNG wants its numbers: 640 goes out as 00 00 02 80.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers the type and the data but not the
// length; start marks where the type begins. The type must have at least four characters.
void put_chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put_u32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks.
std::vector<std::uint8_t> zlib_stored(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z{0x78, 0x01};
    // The Adler-32 sums of the uncompressed bytes. The modulus keeps both below 65536, so they
    // pack into one 32-bit word: a single byte 5 gives a = 6 and b = 6, thus 0x00060006.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    std::size_t at = 0;
    // A stored block holds at most 65535 bytes. A 640 x 480 shot has 480 rows of 641 bytes, 307680
    // in all, so four full blocks and a last one of 45540. Testing at the end gives empty input
    // its one final block too.
    do {
        const std::size_t length = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + length == raw.size();
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, then its complement, unlike the big-endian numbers
        // elsewhere in the file: 45540 is 0xB1E4, written E4 B1 1B 4E.
        z.push_back(static_cast<std::uint8_t>(length));
        z.push_back(static_cast<std::uint8_t>(length >> 8));
        z.push_back(static_cast<std::uint8_t>(~length));
        z.push_back(static_cast<std::uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    put_u32(z, (b << 16) | a);
    return z;
}

std::vector<std::uint8_t> png_of(const VideoMemory& video) {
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
    std::vector<std::uint8_t> rows;
    rows.reserve(static_cast<std::size_t>(screen_width + 1) * screen_height);
    for (int y = 0; y < screen_height; ++y) {
        // PNG expects a filter byte ahead of every row, which is why a row takes screen_width + 1
        // bytes.
        rows.push_back(0);  // no filter
        const auto line = video.pixels.begin() + static_cast<std::ptrdiff_t>(y) * screen_width;
        rows.insert(rows.end(), line, line + screen_width);
    }
    put_chunk(png, "IDAT", zlib_stored(rows));
    put_chunk(png, "IEND", {});
    return png;
}

}  // namespace

std::string put_screen_png(std::FILE* file, const std::string& path, const VideoMemory& video) {
    const std::vector<std::uint8_t> png = png_of(video);
    // The picture is complete in memory before the first byte is written. The file stays open for
    // whoever opened it.
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size()) return "cannot write " + path;
    return {};
}

std::string write_screen_png(const std::string& path, const VideoMemory& video) {
    return write_whole_file(path, [&](std::FILE* file) { return put_screen_png(file, path, video); });
}
