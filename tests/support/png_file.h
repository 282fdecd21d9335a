#pragma once
// Reads a paletted PNG back, as the headless runner's shots are written.

#include <cstdint>
#include <string>
#include <vector>

struct PalettedPng {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = -1;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB per index
    std::vector<std::uint8_t> indices;   // width * height, row by row
    std::uint8_t at(int x, int y) const { return indices[static_cast<std::size_t>(y * width + x)]; }
};

// Empty palette and indices when the file is not a readable PNG.
PalettedPng read_paletted_png(const std::string& path);
