#pragma once
// Our stroked-font tables: the byte layout the font converter writes and
// registration checks, and a validated view of a table for measuring and
// drawing text.
//
// Layout, all numbers little-endian:
//   header (32 bytes)
//     0  magic "VKSTROKE"
//     8  u16 version            10  u16 font number (1 triplex, 2 small)
//    12  u8 first code          13  u8 last code
//    14  u8 units above base    15  u8 units below base
//    16  u16 subunits per font unit
//    18  u16 glyph count        20  u32 point count
//    24  u32 table size in bytes
//    28  u32 checksum (FNV-1a over every byte except these four)
//   glyph directory, 8 bytes a glyph, first code first
//     u32 first point, u16 point count, u8 advance in font units, u8 zero
//   points, 4 bytes each: i16 x right of the glyph's left edge, i16 y up
//     from the baseline, both in subunits; x = pen_up_marker lifts the pen.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace stroke_format {

inline constexpr char magic[8] = {'V', 'K', 'S', 'T', 'R', 'O', 'K', 'E'};
inline constexpr std::uint16_t version = 1;
inline constexpr std::size_t header_bytes = 32;
inline constexpr std::size_t glyph_entry_bytes = 8;
inline constexpr std::size_t point_bytes = 4;
inline constexpr std::size_t checksum_offset = 28;
inline constexpr std::uint32_t max_table_bytes = 1u << 20;
inline constexpr std::int16_t pen_up_marker = -32768;
inline constexpr int first_code = 32;
inline constexpr int last_code = 254;

inline std::uint32_t checksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        if (i >= checksum_offset && i < checksum_offset + 4) continue;
        h = (h ^ bytes[i]) * 16777619u;
    }
    return h;
}

inline std::uint16_t read_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t read_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace stroke_format

// A font table that has passed validation. Cheap to copy: it points into the
// table, which stays in the program's memory.
class StrokeFont {
public:
    // nullptr-safe; an empty font (valid() false) for a damaged table.
    static StrokeFont from_table(const void* table);

    bool valid() const { return bytes_ != nullptr; }
    int font_number() const { return font_number_; }
    int units_above() const { return units_above_; }
    int units_below() const { return units_below_; }
    int subunits() const { return subunits_; }

    // Advance in font units; 0 for a byte the font has no glyph for.
    int advance(unsigned char code) const;

    // Calls f(x1, y1, x2, y2) for each line of the glyph, in subunits.
    template <class F>
    void for_each_segment(unsigned char code, F&& f) const {
        const Glyph g = glyph(code);
        bool pen_down = false;
        int px = 0;
        int py = 0;
        for (std::uint32_t i = 0; i < g.point_count; ++i) {
            const std::uint8_t* p = points_ + (g.first_point + i) * stroke_format::point_bytes;
            const auto x = static_cast<std::int16_t>(stroke_format::read_u16(p));
            const auto y = static_cast<std::int16_t>(stroke_format::read_u16(p + 2));
            if (x == stroke_format::pen_up_marker) {
                pen_down = false;
                continue;
            }
            if (pen_down) f(px, py, static_cast<int>(x), static_cast<int>(y));
            px = x;
            py = y;
            pen_down = true;
        }
    }

private:
    struct Glyph {
        std::uint32_t first_point = 0;
        std::uint32_t point_count = 0;
        int advance = 0;
    };
    Glyph glyph(unsigned char code) const;

    const std::uint8_t* bytes_ = nullptr;
    const std::uint8_t* points_ = nullptr;
    int font_number_ = 0;
    int first_code_ = 0;
    int last_code_ = -1;
    int units_above_ = 0;
    int units_below_ = 0;
    int subunits_ = 1;
};

// A byte copy of a valid table with one byte of its stroke data flipped, so
// that registering it fails: for tests and for trying the start-up failure.
std::vector<std::uint8_t> damaged_copy_of_font_table(const void* table);
