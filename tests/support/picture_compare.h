#pragma once
// Two paletted pictures held against each other exactly: the palette entry
// by entry (a backdrop entry re-mapped to another colour is a different
// picture even where every index agrees), then every pixel index.

#include <string>

#include "tests/support/png_file.h"

struct PictureDifference {
    std::string unreadable;  // not a paletted PNG, or another size: nothing else is compared
    int palette_entries_differing = 0;
    std::string first_palette_entry;  // "entry 6 is #0000FF where #AA0055 was wanted"
    long pixels_differing = 0;
    int first_x = -1, first_y = -1;  // row by row, the first pixel that differs
    int wanted_index = -1, got_index = -1;

    bool none() const { return unreadable.empty() && palette_entries_differing == 0 && pixels_differing == 0; }
    std::string describe() const;
};

PictureDifference compare_pictures(const PalettedPng& wanted, const PalettedPng& got);
