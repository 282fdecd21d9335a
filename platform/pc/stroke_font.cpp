// Validation of stroked-font tables and access to their glyphs.

#include "platform/pc/stroke_font.h"

#include <cstring>

using namespace stroke_format;

namespace {

// Everything a damaged or foreign table could get wrong, checked before any
// byte past the header is read: the header's counts must agree with each
// other and with the size before the checksum is taken over that size.
bool table_is_sound(const std::uint8_t* b) {
    if (std::memcmp(b, magic, sizeof magic) != 0) return false;
    if (read_u16(b + 8) != version) return false;
    const int font = read_u16(b + 10);
    if (font != 1 && font != 2) return false;
    const int first = b[12];
    const int last = b[13];
    if (first != first_code || last != last_code) return false;
    if (b[14] == 0 || read_u16(b + 16) == 0) return false;
    const std::uint32_t glyphs = read_u16(b + 18);
    const std::uint32_t points = read_u32(b + 20);
    const std::uint32_t size = read_u32(b + 24);
    if (glyphs != static_cast<std::uint32_t>(last - first + 1)) return false;
    if (size > max_table_bytes || points > max_table_bytes) return false;
    if (size != header_bytes + glyphs * glyph_entry_bytes + points * point_bytes) return false;
    if (checksum(b, size) != read_u32(b + checksum_offset)) return false;
    for (std::uint32_t g = 0; g < glyphs; ++g) {
        const std::uint8_t* e = b + header_bytes + g * glyph_entry_bytes;
        const std::uint32_t start = read_u32(e);
        const std::uint32_t count = read_u16(e + 4);
        if (start > points || count > points - start || e[7] != 0) return false;
    }
    return true;
}

}  // namespace

StrokeFont StrokeFont::from_table(const void* table) {
    StrokeFont f;
    const auto* b = static_cast<const std::uint8_t*>(table);
    if (b == nullptr || !table_is_sound(b)) return f;
    f.bytes_ = b;
    f.font_number_ = read_u16(b + 10);
    f.first_code_ = b[12];
    f.last_code_ = b[13];
    f.units_above_ = b[14];
    f.units_below_ = b[15];
    f.subunits_ = read_u16(b + 16);
    f.points_ = b + header_bytes + read_u16(b + 18) * glyph_entry_bytes;
    return f;
}

StrokeFont::Glyph StrokeFont::glyph(unsigned char code) const {
    if (bytes_ == nullptr || code < first_code_ || code > last_code_) return {};
    const std::uint8_t* e = bytes_ + header_bytes + (code - first_code_) * glyph_entry_bytes;
    return {read_u32(e), read_u16(e + 4), e[6]};
}

int StrokeFont::advance(unsigned char code) const { return glyph(code).advance; }

std::vector<std::uint8_t> damaged_copy_of_font_table(const void* table) {
    const auto* b = static_cast<const std::uint8_t*>(table);
    if (b == nullptr) return {};
    const StrokeFont font = StrokeFont::from_table(table);
    const std::size_t size = font.valid() ? read_u32(b + 24) : header_bytes;
    std::vector<std::uint8_t> copy(b, b + size);
    // A byte in the middle of the stroke data: only the checksum can tell.
    copy[font.valid() ? size - (size - header_bytes) / 2 : 0] ^= 0x5A;
    return copy;
}
