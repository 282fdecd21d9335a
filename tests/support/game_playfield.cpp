/*
 * Moves the well between strings and the shared board and falling arrays, and turns the emulated
 * screen into picture files and pixel counts. Both arrays are indexed column first while the
 * strings are listed row first, so the loops swap the indices. Filling goes through game_place,
 * which updates arrays and screen together; reading back uses the arrays alone and never looks at
 * the pixels.
 */
#include "tests/support/game_playfield.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/pc/emulated_pc.h"
#include "platform/pc/graphics.h"

namespace {

int colour_of(char c) {
    switch (c) {
    case 'M':
    case 'm': return 13;
    case 'Y':
    case 'y': return 14;
    case 'W':
    case 'w': return 15;
    default: return 0;
    }
}

// An empty cell reads '.' even when its falling flag is set. A colour without a letter gives '?',
// or '_' when falling, because the shift to lower case adds 32 to 63.
char letter_of(int colour, bool is_falling) {
    char c = '?';
    switch (colour) {
    case 0: return '.';
    case 13: c = 'M'; break;
    case 14: c = 'Y'; break;
    case 15: c = 'W'; break;
    default: break;
    }
    return is_falling ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

void game_place(int col, int row, int colour, bool is_falling) {
    board[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = static_cast<std::int16_t>(colour);
    falling[static_cast<std::size_t>(col)][static_cast<std::size_t>(row)] = is_falling ? 1 : 0;
    draw_cell(col, row, colour);
}

void game_fill_well(const std::vector<std::string>& rows) {
    for (int r = 0; r < well_rows; ++r) {
        // at() throws on a missing row or a short line; surplus rows and characters are ignored.
        const std::string& line = rows.at(static_cast<std::size_t>(r));
        for (int c = 0; c < well_columns; ++c) {
            const char ch = line.at(static_cast<std::size_t>(c));
            game_place(c, r, colour_of(ch), ch >= 'a' && ch <= 'z');
        }
    }
}

std::vector<std::string> game_well_rows() {
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < well_rows; ++r) {
        std::string line;
        for (std::size_t c = 0; c < well_columns; ++c) line += letter_of(board[c][r], falling[c][r] != 0);
        rows.push_back(line);
    }
    return rows;
}

std::string game_save_picture(const std::string& name) {
    std::filesystem::create_directories("game_pictures");
    const std::string ppm = "game_pictures/" + name + ".ppm";
    const std::string png = "game_pictures/" + name + ".png";
    {
        // The inner scope closes the stream, so the whole picture is written out before convert
        // reads it.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << screen_width << ' ' << screen_height << "\n255\n";
        const VideoMemory& video = pc().video;
        for (std::uint8_t index : video.pixels) {
            const std::uint32_t rgb = ega_to_rgb(video.palette[index & 15]);
            out.put(static_cast<char>((rgb >> 16) & 0xFF));
            out.put(static_cast<char>((rgb >> 8) & 0xFF));
            out.put(static_cast<char>(rgb & 0xFF));
        }
    }
    const std::string command = "convert " + ppm + " " + png + " 2>/dev/null";
    // The ppm goes only once convert reports success; otherwise it stays as the picture.
    if (std::system(command.c_str()) == 0) std::filesystem::remove(ppm);
    return png;
}

void game_cursor_to_now(HeadlessMachine& machine) {
    if (machine.now_us() > machine.cursor_us()) machine.wait_us(machine.now_us() - machine.cursor_us());
}

std::int64_t game_frame_now() { return frame_at(machine().now_us()); }

// Corners given in reverse order leave the loops empty and the count 0.
int game_count_colour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += getpixel(x, y) == colour ? 1 : 0;
    return n;
}
