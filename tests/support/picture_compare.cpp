/*
 * Compares two paletted pictures in stages and words the result. An unreadable picture or a size
 * mismatch ends the comparison at once; otherwise palettes and pixels are both gone through to the
 * end, so the counts are totals while only the first difference of each kind is kept in detail.
 * describe() then reports from those fields alone.
 */
#include "tests/support/picture_compare.h"

#include <algorithm>
#include <cstdio>

namespace {
// An entry past the end becomes "missing", which equals no colour text, so a shorter palette
// differs even where the longer one holds black. The mask keeps the text to seven characters,
// which with the terminator fill the buffer.
std::string entry_text(const std::vector<std::uint32_t>& palette, std::size_t entry) {
    if (entry >= palette.size()) return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(palette[entry] & 0xFFFFFF));
    return text;
}

std::string size_text(const PalettedPng& png) { return std::to_string(png.width) + " x " + std::to_string(png.height); }
}  // namespace

PictureDifference compare_pictures(const PalettedPng& wanted, const PalettedPng& got) {
    PictureDifference d;
    if (wanted.indices.empty()) d.unreadable = "the golden is not an 8-bit paletted PNG";
    if (got.indices.empty()) d.unreadable = "the runner's picture is not an 8-bit paletted PNG";
    // The pixel loop below runs over the golden's size and at() checks no bounds, so the sizes
    // must agree before it starts.
    if (d.unreadable.empty() && (wanted.width != got.width || wanted.height != got.height))
        d.unreadable = "the runner's picture is " + size_text(got) + ", the golden " + size_text(wanted);
    if (!d.unreadable.empty()) return d;

    const std::size_t entries = std::max(wanted.palette.size(), got.palette.size());
    for (std::size_t i = 0; i < entries; ++i) {
        const std::string w = entry_text(wanted.palette, i);
        const std::string g = entry_text(got.palette, i);
        if (w == g) continue;
        if (d.palette_entries_differing++ == 0)
            d.first_palette_entry = "entry " + std::to_string(i) + " is " + g + " where " + w + " was wanted";
    }
    for (int y = 0; y < wanted.height; ++y) {
        for (int x = 0; x < wanted.width; ++x) {
            if (wanted.at(x, y) == got.at(x, y)) continue;
            // The old count is tested before it goes up, so the position and indices are stored
            // once, for the topmost row's leftmost difference.
            if (d.pixels_differing++ == 0) {
                d.first_x = x;
                d.first_y = y;
                d.wanted_index = wanted.at(x, y);
                d.got_index = got.at(x, y);
            }
        }
    }
    return d;
}

std::string PictureDifference::describe() const {
    if (!unreadable.empty()) return unreadable;
    if (none()) return "the pictures are the same";
    std::string text;
    if (palette_entries_differing > 0)
        text = std::to_string(palette_entries_differing) + " palette entries differ, the first: " + first_palette_entry;
    // Both kinds can occur together, and are then joined by a semicolon.
    if (pixels_differing > 0) {
        if (!text.empty()) text += "; ";
        text += std::to_string(pixels_differing) + " pixels differ, the first at (" + std::to_string(first_x) + ", " +
                std::to_string(first_y) + "): index " + std::to_string(got_index) + " where " +
                std::to_string(wanted_index) + " was wanted";
    }
    return text;
}
