// Drawing primitives, palette, saved images, driver registration and mode
// set-up of the graphics library, over the emulated PC's video memory.
// Text and font registration live in graphics_text.cpp.

#include "platform/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/emulated_pc.h"

namespace {

// Current drawing attributes and the pending error code. initgraph replaces the whole struct, so a
// new field returns to its default there unless it is carried over as driver_registered is.
struct GraphState {
    int colour = 15;
    int fill_pattern = SOLID_FILL;
    int fill_colour = 15;
    int error = grOk;
    bool driver_registered = false;
};
GraphState state;

// The driver table: what the EGAVGA driver was to the library, here a small
// header the library checks before it accepts the driver.
struct DriverTable {
    char magic[8];
    char name[8];
    std::uint16_t driver_number;
    std::uint16_t max_mode;
    std::uint32_t check;
};

// Covers each field except check itself. Going through unsigned char gives the same sum whether
// plain char is signed or not, and the unsigned arithmetic may wrap.
constexpr std::uint32_t driver_check(const DriverTable& t) {
    std::uint32_t sum = 0x5645u;
    for (char c : t.magic) sum = sum * 31u + static_cast<unsigned char>(c);
    for (char c : t.name) sum = sum * 31u + static_cast<unsigned char>(c);
    return sum * 31u + t.driver_number * 7u + t.max_mode;
}

constexpr DriverTable make_vga_driver() {
    DriverTable t{{'V', 'E', 'K', 'B', 'G', 'I', 'D', 'R'}, {'E', 'G', 'A', 'V', 'G', 'A', 0, 0}, VGA, VGAHI, 0};
    // The sum does not read check, so it can be filled in after the other fields.
    t.check = driver_check(t);
    return t;
}
constexpr DriverTable vga_driver = make_vga_driver();

void touch() {
    pc().video.changed = true;
}

// Clips pixel by pixel, so lines and images may run off the screen. The mask keeps stored colours
// in 0 to 15, which the two-pixels-a-byte image format relies on.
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

void set_graph_error(int code) { state.error = code; }

// Accepts a table only if its magic, checksum and driver number all match; the name is checked
// only through the sum. A refusal is both returned and kept for graphresult. It must succeed
// before initgraph will open the screen.
int registerfarbgidriver(const void* driver_table) {
    const auto* t = static_cast<const DriverTable*>(driver_table);
    if (t == nullptr || std::memcmp(t->magic, vga_driver.magic, sizeof t->magic) != 0 ||
        t->check != driver_check(*t) || t->driver_number != VGA) {
        state.error = grInvalidDriver;
        return grInvalidDriver;
    }
    state.driver_registered = true;
    return VGA;
}

void detectgraph(int* driver, int* mode) {
    platform_call();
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
        state.error = grNotDetected;
        return;
    }
}

// Reading the error clears it, so a second call returns grOk. Keep the result if it is needed
// twice.
int graphresult() {
    const int e = state.error;
    state.error = grOk;
    return e;
}

void reset_text_state();  // graphics_text.cpp

// Needs VGA in *driver and an earlier successful registration; otherwise it only records the
// error. On success the pixels, palette, colours and text state all start afresh, so setpalette
// and setcolor calls belong after it.
void initgraph(int* driver, int* mode, const char* /*path*/) {
    (void)mode;
    if (*driver != VGA || !state.driver_registered) {
        state.error = grInvalidDriver;
        return;
    }
    EmulatedPc& p = pc();
    p.video.pixels.fill(0);
    p.video.palette = default_palette;
    p.video.changed = true;
    p.graphics_mode = true;
    // Registration outlives the reset, so the screen can be closed and opened again without
    // registering the driver anew.
    const bool registered = state.driver_registered;
    state = GraphState{};
    state.driver_registered = registered;
    reset_text_state();
    machine().open_display();
    platform_call();
}

void closegraph() {
    EmulatedPc& p = pc();
    // A second close, or one before any initgraph, does nothing.
    if (!p.graphics_mode) return;
    p.graphics_mode = false;
    machine().close_display();
}

void setcolor(int colour) { state.colour = colour & 15; }
int getcolor() { return state.colour; }

void setfillstyle(int pattern, int colour) {
    state.fill_pattern = pattern;
    state.fill_colour = colour & 15;
}

// Corners may come in either order and both are included: x from 203 to 239 fills 37 pixels. The
// area is clipped before filling, since the row fill writes straight to memory without plot's
// bounds check.
void bar(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, screen_width - 1);
    y2 = std::min(y2, screen_height - 1);
    if (x1 <= x2 && y1 <= y2) {
        // Only the solid pattern is used; an empty pattern fills with the background.
        const auto c = static_cast<std::uint8_t>(state.fill_pattern == 0 ? 0 : state.fill_colour);
        auto& px = pc().video.pixels;
        for (int y = y1; y <= y2; ++y) std::fill_n(&px[y * screen_width + x1], x2 - x1 + 1, c);
        touch();
    }
    // Runs even when nothing was visible, so each bar makes one platform call.
    platform_call();
}

void draw_line_clipped(int x1, int y1, int x2, int y2, int colour) {
    // Bresenham, both end points included.
    const int dx = std::abs(x2 - x1);
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    // err weighs the two axes against each other, with dy held negative. From (0,0) to (3,1) it
    // starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1) and (3,1). One pass may step both
    // x and y, which gives the diagonal move.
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
    touch();
}

void line(int x1, int y1, int x2, int y2) {
    draw_line_clipped(x1, y1, x2, y2, state.colour);
    platform_call();
}

// Draws the sides directly instead of through line, so the whole outline costs one platform call
// rather than four.
void rectangle(int x1, int y1, int x2, int y2) {
    draw_line_clipped(x1, y1, x2, y1, state.colour);
    draw_line_clipped(x2, y1, x2, y2, state.colour);
    draw_line_clipped(x2, y2, x1, y2, state.colour);
    draw_line_clipped(x1, y2, x1, y1, state.colour);
    platform_call();
}

void putpixel(int x, int y, int colour) {
    plot(x, y, colour);
    touch();
}

// Outside the screen it reads 0, so getimage stores colour 0 for any part of its area that lies
// off screen.
int getpixel(int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    return pc().video.at(x, y);
}

// Changes only the palette entry; the pixels keep their entry numbers, so nothing has to be
// redrawn. Out-of-range entries are ignored.
void setpalette(int entry, int ega_value) {
    if (entry < 0 || entry > 15) return;
    pc().video.palette[static_cast<std::size_t>(entry)] = static_cast<std::uint8_t>(ega_value & 63);
    touch();
    platform_call();
}

// For the message box, 261 by 91 pixels, a plane row takes 33 bytes, so the result is 6 + 91 * 4 *
// 33 = 12018.
unsigned imagesize(int x1, int y1, int x2, int y2) {
    // As the 16-colour driver stores it: a 6-byte header, then each row as
    // four bit planes of whole bytes.
    const unsigned width = static_cast<unsigned>(std::abs(x2 - x1) + 1);
    const unsigned height = static_cast<unsigned>(std::abs(y2 - y1) + 1);
    return 6u + height * 4u * ((width + 7u) / 8u);
}

void getimage(int x1, int y1, int x2, int y2, void* buffer) {
    // Our layout: width and height, then two pixels a byte, row by row; it
    // always fits in imagesize's count.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    auto* header = static_cast<ImageHeader*>(buffer);
    header->width = static_cast<std::uint16_t>(x2 - x1 + 1);
    header->height = static_cast<std::uint16_t>(y2 - y1 + 1);
    auto* out = reinterpret_cast<std::uint8_t*>(header + 1);
    // Rounded up so that an odd last pixel gets its own byte: 261 pixels take 131 bytes, and the
    // message box needs 4 + 91 * 131 = 11925 in all.
    const int row_bytes = (header->width + 1) / 2;
    for (int y = 0; y < header->height; ++y) {
        std::uint8_t* row = out + y * row_bytes;
        // The pixels are merged in with OR, so old buffer contents must be cleared first.
        std::memset(row, 0, static_cast<std::size_t>(row_bytes));
        for (int x = 0; x < header->width; ++x) {
            const auto c = static_cast<std::uint8_t>(getpixel(x1 + x, y1 + y));
            // The even pixel takes the low half and the odd one the high half: colours 5 and 12
            // become 0xC5. putimage must unpack in the same order.
            row[x / 2] |= static_cast<std::uint8_t>((x % 2 == 0) ? c : (c << 4));
        }
    }
    platform_call();
}

// The size comes from the buffer's header, so the buffer must have been filled by getimage. x and
// y give the top left corner.
void putimage(int x, int y, const void* buffer, int /*op: only copy is used*/) {
    const auto* header = static_cast<const ImageHeader*>(buffer);
    const auto* in = reinterpret_cast<const std::uint8_t*>(header + 1);
    const int row_bytes = (header->width + 1) / 2;
    for (int row = 0; row < header->height; ++row) {
        for (int col = 0; col < header->width; ++col) {
            const std::uint8_t b = in[row * row_bytes + col / 2];
            plot(x + col, y + row, (col % 2 == 0) ? (b & 15) : (b >> 4));
        }
    }
    touch();
    platform_call();
}
