// Drawing primitives, palette, saved images, driver registration and mode
// set-up of the graphics library, over the emulated PC's video memory.
// Text and font registration live in graphics_text.cpp.

#include "platform/pc/graphics.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/pc/emulated_pc.h"

namespace {

GraphicsState& state() { return pc().graphics; }

// The driver table: what the EGAVGA driver was to the library, here a small
// header the library checks before it accepts the driver.
struct DriverTable {
    char magic[8];
    char name[8];
    std::uint16_t driver_number;
    std::uint16_t max_mode;
    std::uint32_t check;
};

constexpr std::uint32_t driver_check(const DriverTable& t) {
    std::uint32_t sum = 0x5645u;
    for (char c : t.magic) sum = sum * 31u + static_cast<unsigned char>(c);
    for (char c : t.name) sum = sum * 31u + static_cast<unsigned char>(c);
    return sum * 31u + t.driver_number * 7u + t.max_mode;
}

constexpr DriverTable make_vga_driver() {
    DriverTable t{{'V', 'E', 'K', 'B', 'G', 'I', 'D', 'R'}, {'E', 'G', 'A', 'V', 'G', 'A', 0, 0}, VGA, VGAHI, 0};
    t.check = driver_check(t);
    return t;
}
constexpr DriverTable vga_driver = make_vga_driver();

void touch() { pc().video.changed = true; }

// Coordinates are 16-bit screen pixels; anything wider is held at the edge
// of that range, so that no loop runs over billions of off-screen pixels.
inline int coord(int v) { return std::clamp(v, -32768, 32767); }

inline void plot(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return;
    pc().video.pixels[y * screen_width + x] = static_cast<std::uint8_t>(colour & 15);
}

struct ImageHeader {
    std::uint16_t width;
    std::uint16_t height;
};

}  // namespace

const void* vga_driver_table() { return &vga_driver; }

std::vector<std::uint8_t> damaged_copy_of_driver_table() {
    std::vector<std::uint8_t> copy(sizeof vga_driver);
    std::memcpy(copy.data(), &vga_driver, sizeof vga_driver);
    copy[offsetof(DriverTable, name) + 2] ^= 0x5A;  // a flipped byte in the driver's name
    return copy;
}

void set_graph_error(int code) { state().error = code; }

int registerfarbgidriver(const void* driver_table) {
    // Copied out first: the table may sit anywhere in memory, aligned or not.
    DriverTable t{};
    if (driver_table != nullptr) std::memcpy(&t, driver_table, sizeof t);
    if (driver_table == nullptr || std::memcmp(t.magic, vga_driver.magic, sizeof t.magic) != 0 ||
        t.check != driver_check(t) || t.driver_number != VGA) {
        state().error = grInvalidDriver;
        return grInvalidDriver;
    }
    state().driver_registered = true;
    return VGA;
}

void detectgraph(int* driver, int* mode) {
    // Probing the adapter takes no input: a quit asked for before there is a
    // window must not hide the start-up failure messages.
    switch (machine().detect_adapter()) {
    case Adapter::vga:
        *driver = VGA;
        *mode = VGAHI;
        return;
    case Adapter::ega:
        *driver = 3;  // EGA
        *mode = 1;
        return;
    case Adapter::none:
        *driver = grNotDetected;
        *mode = 0;
        state().error = grNotDetected;
        return;
    }
}

int graphresult() {
    const int e = state().error;
    state().error = grOk;
    return e;
}

void initgraph(int* driver, int* mode, const char* /*path*/) {
    (void)mode;
    if (*driver != VGA || !state().driver_registered) {
        state().error = grInvalidDriver;
        return;
    }
    EmulatedPc& p = pc();
    p.video.pixels.fill(0);
    p.video.palette = default_palette;
    p.video.changed = true;
    p.graphics_mode = true;
    p.graphics.reset_style();
    p.text.reset_style();
    machine().open_display();
    platform_call();
}

void closegraph() {
    EmulatedPc& p = pc();
    if (!p.graphics_mode) return;
    p.graphics_mode = false;
    machine().close_display();
}

void setcolor(int colour) { state().colour = colour & 15; }
int getcolor() { return state().colour; }

void setfillstyle(int pattern, int colour) {
    state().fill_pattern = pattern;
    state().fill_colour = colour & 15;
}

void bar(int x1, int y1, int x2, int y2) {
    x1 = coord(x1);
    y1 = coord(y1);
    x2 = coord(x2);
    y2 = coord(y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width - 1);
    y2 = std::min(y2, screen_height - 1);
    if (x1 <= x2 && y1 <= y2) {
        // Only the solid pattern is used; an empty pattern fills with the background.
        const auto c = static_cast<std::uint8_t>(state().fill_pattern == 0 ? 0 : state().fill_colour);
        auto& px = pc().video.pixels;
        for (int y = y1; y <= y2; ++y) std::fill_n(&px[y * screen_width + x1], x2 - x1 + 1, c);
        touch();
    }
    platform_call();
}

void draw_line_clipped(int x1, int y1, int x2, int y2, int colour) {
    x1 = coord(x1);
    y1 = coord(y1);
    x2 = coord(x2);
    y2 = coord(y2);
    // Wholly beyond one edge: nothing to draw.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= screen_width && x2 >= screen_width) ||
        (y1 >= screen_height && y2 >= screen_height)) {
        return;
    }
    auto& px = pc().video.pixels;
    const auto c = static_cast<std::uint8_t>(colour & 15);
    touch();
    if (y1 == y2) {  // the usual case: a horizontal run, clipped as a whole
        const int from = std::max(std::min(x1, x2), 0);
        const int to = std::min(std::max(x1, x2), screen_width - 1);
        if (from <= to) std::fill_n(&px[y1 * screen_width + from], to - from + 1, c);
        return;
    }
    if (x1 == x2) {
        const int from = std::max(std::min(y1, y2), 0);
        const int to = std::min(std::max(y1, y2), screen_height - 1);
        for (int y = from; y <= to; ++y) px[y * screen_width + x1] = c;
        return;
    }
    // Bresenham, both end points included.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, colour);
        if (x1 == x2 && y1 == y2) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void line(int x1, int y1, int x2, int y2) {
    draw_line_clipped(x1, y1, x2, y2, state().colour);
    platform_call();
}

void rectangle(int x1, int y1, int x2, int y2) {
    // Corners in either order: the four sides run from corner to corner as
    // given, so swapped corners still close the same ring.
    draw_line_clipped(x1, y1, x2, y1, state().colour);
    draw_line_clipped(x2, y1, x2, y2, state().colour);
    draw_line_clipped(x2, y2, x1, y2, state().colour);
    draw_line_clipped(x1, y2, x1, y1, state().colour);
    platform_call();
}

void putpixel(int x, int y, int colour) {
    plot(x, y, colour);
    touch();
}

int getpixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    return pc().video.at(x, y);
}

void setpalette(int entry, int ega_value) {
    if (entry < 0 || entry > 15) return;
    pc().video.palette[static_cast<std::size_t>(entry)] = static_cast<std::uint8_t>(ega_value & 63);
    touch();
    platform_call();
}

unsigned imagesize(int x1, int y1, int x2, int y2) {
    // As the 16-colour driver stores it: a 6-byte header, then each row as
    // four bit planes of whole bytes.
    const unsigned width = static_cast<unsigned>(std::abs(coord(x2) - coord(x1)) + 1);
    const unsigned height = static_cast<unsigned>(std::abs(coord(y2) - coord(y1)) + 1);
    return 6u + height * 4u * ((width + 7u) / 8u);
}

void getimage(int x1, int y1, int x2, int y2, void* buffer) {
    // Our layout: width and height, then two pixels a byte, row by row; it
    // always fits in imagesize's count. Pixels off the screen save as 0.
    if (buffer == nullptr) return;
    x1 = coord(x1);
    y1 = coord(y1);
    x2 = coord(x2);
    y2 = coord(y2);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    ImageHeader header{static_cast<std::uint16_t>(x2 - x1 + 1), static_cast<std::uint16_t>(y2 - y1 + 1)};
    std::memcpy(buffer, &header, sizeof header);
    auto* out = static_cast<std::uint8_t*>(buffer) + sizeof header;
    const int row_bytes = (header.width + 1) / 2;
    for (int y = 0; y < header.height; ++y) {
        std::uint8_t* row = out + y * row_bytes;
        std::memset(row, 0, static_cast<std::size_t>(row_bytes));
        for (int x = 0; x < header.width; ++x) {
            const auto c = static_cast<std::uint8_t>(getpixel(x1 + x, y1 + y));
            row[x / 2] |= static_cast<std::uint8_t>((x % 2 == 0) ? c : (c << 4));
        }
    }
    platform_call();
}

void putimage(int x, int y, const void* buffer, int op) {
    if (buffer == nullptr) return;
    ImageHeader header{};
    std::memcpy(&header, buffer, sizeof header);
    const auto* in = static_cast<const std::uint8_t*>(buffer) + sizeof header;
    const int row_bytes = (header.width + 1) / 2;
    x = coord(x);
    y = coord(y);
    for (int row = 0; row < header.height; ++row) {
        const int sy = y + row;
        if (sy < 0 || sy >= screen_height) continue;
        for (int col = 0; col < header.width; ++col) {
            const int sx = x + col;
            if (sx < 0 || sx >= screen_width) continue;
            const std::uint8_t b = in[row * row_bytes + col / 2];
            const int saved = (col % 2 == 0) ? (b & 15) : (b >> 4);
            const int under = getpixel(sx, sy);
            int c = saved;
            switch (op) {
            case XOR_PUT: c = under ^ saved; break;
            case OR_PUT: c = under | saved; break;
            case AND_PUT: c = under & saved; break;
            case NOT_PUT: c = ~saved; break;
            default: break;  // COPY_PUT
            }
            plot(sx, sy, c);
        }
    }
    touch();
    platform_call();
}
