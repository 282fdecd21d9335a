// Builds the two stroked fonts from the Hershey Roman Simplex (small font)
// and Roman Triplex (triplex font) data and writes them as a C++ source
// holding our stroke tables (layout in platform/pc/stroke_font.h).
//
//   font_converter rowmans.jhf rowmant.jhf out.cpp
//
// Hershey glyphs sit around their origin with y downwards; capitals run from
// y = -12 to the baseline at y = 9. We scale them so that a capital is as
// tall as the font's units above the baseline, give every character the
// advance width of our own metrics and fit its strokes inside that width.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/font_glyphs.h"

namespace {

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "font_converter: %s\n", message.c_str());
    std::exit(1);
}

// A .jhf file: records in code order from 32, each "nnnnn" "vvv" then vvv
// pairs of characters coding (c - 'R'); the first pair is the left and
// right margin, " R" lifts the pen. A record may wrap over several lines.
std::vector<HersheyGlyph> read_jhf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
    }
    std::vector<HersheyGlyph> glyphs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.size() - pos < 8) {
            if (text.find_first_not_of(' ', pos) == std::string::npos) break;
            fail(path + ": truncated record");
        }
        const int count = std::atoi(text.substr(pos + 5, 3).c_str());
        pos += 8;
        if (count < 1) fail(path + ": bad vertex count");
        const auto pairs = static_cast<std::size_t>(count);
        if (text.size() - pos < 2 * pairs) fail(path + ": truncated record");
        HersheyGlyph g;
        g.left = text[pos] - 'R';
        g.right = text[pos + 1] - 'R';
        Stroke stroke;
        for (std::size_t i = 1; i < pairs; ++i) {
            const char a = text[pos + 2 * i];
            const char b = text[pos + 2 * i + 1];
            if (a == ' ' && b == 'R') {
                if (!stroke.empty()) g.strokes.push_back(stroke);
                stroke.clear();
                continue;
            }
            stroke.push_back({static_cast<double>(a - 'R'), static_cast<double>(b - 'R')});
        }
        if (!stroke.empty()) g.strokes.push_back(stroke);
        glyphs.push_back(std::move(g));
        pos += 2 * pairs;
    }
    if (glyphs.size() < 95) fail(path + ": fewer than 95 glyphs");
    return glyphs;
}

void put_u16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

// Hershey units to subunits, strokes placed in their advance box.
std::vector<std::uint8_t> build_table(const FontRecipe& recipe, const std::vector<HersheyGlyph>& hershey) {
    const std::vector<PlacedGlyph> glyphs = place_glyphs(recipe, hershey);
    std::vector<std::uint8_t> directory;
    std::vector<std::uint8_t> points;
    std::uint32_t point_count = 0;
    for (const PlacedGlyph& g : glyphs) {
        const std::uint32_t first = point_count;
        for (const Stroke& s : g.strokes) {
            if (s.size() < 2) continue;
            if (point_count != first) {
                put_u16(points, static_cast<std::uint16_t>(stroke_format::pen_up_marker));
                put_u16(points, 0);
                ++point_count;
            }
            for (const Point& p : s) {
                const long x = std::lround(p.x * recipe.subunits);
                const long y = std::lround(p.y * recipe.subunits);
                if (x <= -32768 || x > 32767 || y <= -32768 || y > 32767) fail("coordinate out of range");
                put_u16(points, static_cast<std::uint16_t>(static_cast<std::int16_t>(x)));
                put_u16(points, static_cast<std::uint16_t>(static_cast<std::int16_t>(y)));
                ++point_count;
            }
        }
        if (point_count - first > 0xFFFF) fail("glyph too long");
        if (g.advance < 1 || g.advance > 255) fail("advance out of range");
        put_u32(directory, first);
        put_u16(directory, point_count - first);
        directory.push_back(static_cast<std::uint8_t>(g.advance));
        directory.push_back(0);
    }
    std::vector<std::uint8_t> table(stroke_format::magic, stroke_format::magic + 8);
    put_u16(table, stroke_format::version);
    put_u16(table, static_cast<unsigned>(recipe.font_number));
    table.push_back(stroke_format::first_code);
    table.push_back(stroke_format::last_code);
    table.push_back(static_cast<std::uint8_t>(recipe.units_above));
    table.push_back(static_cast<std::uint8_t>(recipe.units_below));
    put_u16(table, static_cast<unsigned>(recipe.subunits));
    put_u16(table, static_cast<unsigned>(glyphs.size()));
    put_u32(table, point_count);
    const std::size_t size = stroke_format::header_bytes + directory.size() + points.size();
    put_u32(table, static_cast<std::uint32_t>(size));
    put_u32(table, 0);
    table.insert(table.end(), directory.begin(), directory.end());
    table.insert(table.end(), points.begin(), points.end());
    const std::uint32_t sum = stroke_format::checksum(table.data(), table.size());
    for (int i = 0; i < 4; ++i) table[stroke_format::checksum_offset + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    return table;
}

void write_array(std::ostream& out, const char* name, const std::vector<std::uint8_t>& bytes) {
    out << "alignas(4) const std::uint8_t " << name << "[" << bytes.size() << "] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 20 == 0) out << "\n   ";
        out << ' ' << static_cast<unsigned>(bytes[i]) << ',';
    }
    out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: font_converter rowmans.jhf rowmant.jhf out.cpp\n");
        return 2;
    }
    const std::vector<std::uint8_t> small = build_table(small_font_recipe(), read_jhf(argv[1]));
    const std::vector<std::uint8_t> triplex = build_table(triplex_font_recipe(), read_jhf(argv[2]));
    std::ostringstream out;
    out << "// Generated by font_converter from the Hershey fonts. Do not edit.\n"
           "#include <cstdint>\n\n#include \"platform/pc/fonts.h\"\n\nnamespace {\n\n";
    write_array(out, "small_font_bytes", small);
    write_array(out, "triplex_font_bytes", triplex);
    out << "}  // namespace\n\n"
           "const void* small_font_table() { return small_font_bytes; }\n"
           "const void* triplex_font_table() { return triplex_font_bytes; }\n";
    std::ofstream file(argv[3], std::ios::binary);
    file << out.str();
    file.close();
    if (!file) fail(std::string("cannot write ") + argv[3]);
    return 0;
}
