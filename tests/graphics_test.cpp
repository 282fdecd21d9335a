// Drawing operations over video memory: fills, outlines, lines, kept state,
// palette, saved images, clipping, and the driver's registration.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <set>
#include <utility>
#include <vector>

#include "platform/pc/graphics.h"
#include "tests/support/headless_pc.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel of the given colour on the whole screen.
Pixels pixels_of(int colour) {
    // The scan covers the whole screen, so comparing the result with an expected set catches a
    // stray pixel anywhere as well as a missing one.
    Pixels out;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (pc().video.at(x, y) == colour) out.insert({x, y});
    return out;
}

// Both corners are included, so box(10, 20, 12, 22) holds 9 pixels. The corners must come in
// ascending order, because with x1 > x2 or y1 > y2 a loop has no turns and the set is empty.
Pixels box(int x1, int y1, int x2, int y2) {
    Pixels out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
}

// The four sides overlap at the corners and the set keeps each of those once: a 5 x 4 ring has 2 *
// 5 + 2 * 4 - 4 = 14 pixels, and equal corners give one. As in box, the corners must be in
// ascending order.
Pixels ring(int x1, int y1, int x2, int y2) {
    Pixels out;
    for (int x = x1; x <= x2; ++x) out.insert({x, y1}), out.insert({x, y2});
    for (int y = y1; y <= y2; ++y) out.insert({x1, y}), out.insert({x2, y});
    return out;
}

// GoogleTest builds a new fixture for each test, so colour, fill, palette and pixels set in one
// test do not carry over to the next. The drawing calls take no machine argument; tests look at
// the result through pc().
class Graphics : public ::testing::Test {
protected:
    HeadlessPc pc_{};
};

TEST_F(Graphics, BarFillsBothCornersInclusiveWithoutOutline) {
    // The drawing colour differs from the fill, so an outline drawn by bar would show up as pixels
    // of 15.
    setcolor(15);
    setfillstyle(SOLID_FILL, 4);
    bar(10, 20, 12, 22);
    EXPECT_EQ(pixels_of(4), box(10, 20, 12, 22));
    EXPECT_TRUE(pixels_of(15).empty());
    bar(30, 30, 30, 30);
    // Only membership is checked here, since the nine pixels of the first bar are still on the
    // screen in the same colour.
    EXPECT_EQ(pixels_of(4).count({30, 30}), 1u);
}

TEST_F(Graphics, RectangleDrawsTheRingOfItsCornersInEitherOrder) {
    const int x = 100, y = 200;
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    // Opposite corners in any order must give the same ring, and two equal corners a single pixel.
    const Case cases[] = {
        {x, y, x + 4, y + 3, ring(x, y, x + 4, y + 3)},
        {x + 19, y + 19, x + 17, y + 17, ring(x + 17, y + 17, x + 19, y + 19)},  // the 3 x 3 ring
        {x + 4, y, x, y + 3, ring(x, y, x + 4, y + 3)},
        {x, y + 3, x + 4, y, ring(x, y, x + 4, y + 3)},
        {x, y, x, y, {{x, y}}},
    };
    for (const Case& c : cases) {
        // Black out the screen between cases: pixels_of looks everywhere, so the ring of the
        // previous case would otherwise be counted too.
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, screen_width - 1, screen_height - 1);
        setcolor(7);
        rectangle(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pixels_of(7), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // A check on the helper itself: 9 pixels less the centre leave 8, so the 3 x 3 case does
    // expect a hollow middle.
    EXPECT_EQ(ring(x + 17, y + 17, x + 19, y + 19).size(), 8u);
}

TEST_F(Graphics, LineDrawsBothEndPoints) {
    struct Case {
        int x1, y1, x2, y2;
        Pixels expected;
    };
    // Horizontal and vertical lines are drawn from both ends and must cover the same pixels either
    // way. The others are a single point and an exact diagonal, which has one pixel in each
    // column.
    const Case cases[] = {
        {5, 5, 9, 5, box(5, 5, 9, 5)}, {9, 5, 5, 5, box(5, 5, 9, 5)}, {7, 3, 7, 8, box(7, 3, 7, 8)},
        {7, 8, 7, 3, box(7, 3, 7, 8)}, {4, 4, 4, 4, {{4, 4}}},        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const Case& c : cases) {
        setfillstyle(SOLID_FILL, 0);
        // Clearing this corner is enough, as no case goes beyond coordinate 9.
        bar(0, 0, 20, 20);
        setcolor(8);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(pixels_of(8), c.expected) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Graphics, ColourAndFillAreKeptBetweenCalls) {
    setcolor(4);
    setfillstyle(SOLID_FILL, 2);
    bar(0, 0, 1, 1);
    line(10, 10, 12, 10);
    bar(20, 20, 20, 20);  // drawing changes neither setting
    // A 2 x 2 rectangle is all edge: four pixels in the drawing colour and none in the fill
    // colour.
    rectangle(30, 30, 31, 31);
    EXPECT_EQ(getcolor(), 4);
    Pixels fills = box(0, 0, 1, 1);
    fills.insert({20, 20});
    EXPECT_EQ(pixels_of(2), fills);
    Pixels lines = box(10, 10, 12, 10);
    for (const auto& p : ring(30, 30, 31, 31)) lines.insert(p);
    EXPECT_EQ(pixels_of(4), lines);
}

TEST_F(Graphics, InitgraphStartsWithDefaultPaletteAndBlackScreen) {
    EXPECT_EQ(pc().video.palette, default_palette);
    // The values are spelled out because the comparison with default_palette alone would still
    // pass if that constant were changed.
    const std::array<std::uint8_t, 16> ega = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    EXPECT_EQ(pc().video.palette, ega);
    EXPECT_EQ(pixels_of(0).size(), static_cast<std::size_t>(screen_width * screen_height));
}

TEST(EgaColours, SixBitValuesMapToTwoThirdsAndOneThirdIntensities) {
    // Bits 0 to 2 add 0xAA to blue, green and red, and bits 3 to 5 add 0x55 to the same three. So
    // 20 = 16 + 4 is red 0xAA with green 0x55, giving 0xAA5500, and 62 sets all but the strong
    // blue bit, giving 0xFFFF55.
    const std::pair<int, std::uint32_t> cases[] = {
        {0, 0x000000},  {1, 0x0000AA},  {2, 0x00AA00},  {4, 0xAA0000},  {7, 0xAAAAAA}, {9, 0x0000FF},
        {20, 0xAA5500}, {56, 0x555555}, {62, 0xFFFF55}, {63, 0xFFFFFF}, {8, 0x000055}, {32, 0x550000},
    };
    for (const auto& [ega, rgb] : cases) EXPECT_EQ(ega_to_rgb(static_cast<std::uint8_t>(ega)), rgb) << ega;
}

TEST_F(Graphics, SetpaletteRecoloursWhatIsAlreadyDrawn) {
    setfillstyle(SOLID_FILL, 6);
    bar(50, 50, 60, 60);
    pc_.machine.wait_until(frame_start_us(1));
    wait_retrace();  // presented the bar
    // Counted after the bar has been presented, so that the next present can only be due to the
    // palette change.
    const int presents = pc_.machine.presents();
    setpalette(6, 12);
    EXPECT_EQ(pc().video.palette[6], 12);
    EXPECT_EQ(pixels_of(6), box(50, 50, 60, 60));  // pixels keep their colour number
    // 12 = 8 + 4, which is red 0xAA with blue 0x55. The lookup goes from the pixel's colour number
    // through the palette to the RGB value.
    EXPECT_EQ(ega_to_rgb(pc().video.palette[pc().video.at(55, 55)]), 0xAA0055u);
    wait_retrace();
    EXPECT_EQ(pc_.machine.presents(), presents + 1);  // and the player sees it without a redraw
}

TEST_F(Graphics, SavedImageRestoresExactly) {
    // The box is 261 x 91 pixels. A row takes 33 bytes in each of 4 planes, so the size is 6 + 33
    // * 4 * 91 = 12018.
    EXPECT_EQ(imagesize(190, 160, 450, 250), 12018u);
    // A pattern with every colour, odd and even columns, across the box's edges.
    for (int y = 150; y < 260; ++y)
        for (int x = 180; x < 460; ++x) putpixel(x, y, (x * 7 + y * 3) % 16);
    const auto before = pc().video.pixels;
    std::vector<std::uint8_t> saved(imagesize(190, 160, 450, 250));
    getimage(190, 160, 450, 250, saved.data());
    setfillstyle(SOLID_FILL, 7);
    bar(190, 160, 450, 250);
    // Shows that the bar really changed the picture; otherwise the final comparison would pass
    // even if putimage did nothing.
    ASSERT_FALSE(pc().video.pixels == before);
    putimage(190, 160, saved.data(), COPY_PUT);
    EXPECT_TRUE(pc().video.pixels == before);
}

TEST_F(Graphics, SavedImageFitsImagesizeForOddShapes) {
    // Widths of 1, 2, 639, 9 and 640 pixels test the rounding up to whole bytes: 9 pixels need 2
    // bytes per plane and row, and 639 need 80, as many as 640.
    const int shapes[][4] = {{0, 0, 0, 0}, {5, 5, 6, 5}, {0, 0, 638, 2}, {3, 3, 11, 40}, {0, 0, 639, 479}};
    for (const auto& s : shapes) {
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, screen_width - 1, screen_height - 1);
        for (int y = s[1]; y <= s[3]; ++y)
            for (int x = s[0]; x <= s[2]; ++x) putpixel(x, y, (x + 2 * y) % 16);
        const auto before = pc().video.pixels;
        // Exactly the size asked for: ASan catches any write past it.
        std::vector<std::uint8_t> saved(imagesize(s[0], s[1], s[2], s[3]));
        getimage(s[0], s[1], s[2], s[3], saved.data());
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, screen_width - 1, screen_height - 1);
        putimage(s[0], s[1], saved.data(), COPY_PUT);
        EXPECT_TRUE(pc().video.pixels == before) << s[0] << "," << s[1] << " " << s[2] << "," << s[3];
    }
}

TEST_F(Graphics, DrawingOffTheScreenIsClipped) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*draw)();
        std::size_t pixels_on_screen;
    };
    // The counts are what is left on the screen. bar(-10, -10, 5, 5) keeps columns and rows 0 to
    // 5, so 6 * 6 = 36. rectangle(-5, -5, 10, 10) keeps its right and bottom sides, 11 pixels each
    // with one shared corner, so 21. The diagonal keeps x from 630 to 639, so 10.
    const Case cases[] = {
        {"bar over the top left", [] { bar(-10, -10, 5, 5); }, 36},
        {"bar over the bottom right", [] { bar(630, 470, 700, 500); }, 100},
        {"bar wholly off", [] { bar(-100, -100, -50, -50); }, 0},
        {"bar wider than any screen", [] { bar(-100000, 5, 100000, 5); }, 640},
        {"bar at the int limits", [] { bar(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, 640u * 480u},
        {"line across the left edge", [] { line(-50, 10, 50, 10); }, 51},
        {"line wholly below", [] { line(0, 480, 639, 480); }, 0},
        {"line at the int limits", [] { line(INT_MIN, 7, INT_MAX, 7); }, 640},
        {"vertical line through the screen", [] { line(3, -1000, 3, 1000); }, 480},
        {"diagonal off the corner", [] { line(630, 470, 650, 490); }, 10},
        {"rectangle around the screen", [] { rectangle(-5, -5, 644, 484); }, 0},
        {"rectangle over the corner", [] { rectangle(-5, -5, 10, 10); }, 21},
        {"rectangle of the screen's edge", [] { rectangle(0, 0, 639, 479); }, 2u * 640 + 2u * 478},
        // A line from an edge outwards still plots its end point on the edge.
        {"line from row 0 going up", [] { line(10, 0, 10, -5); }, 1},
        {"line from column 0 going left", [] { line(0, 10, -5, 10); }, 1},
        {"line from the last row going down", [] { line(10, 479, 10, 485); }, 1},
        {"line from the last column going right", [] { line(639, 10, 700, 10); }, 1},
        {"diagonal from row 0 going up", [] { line(10, 0, 15, -5); }, 1},
    };
    for (const Case& c : cases) {
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, screen_width - 1, screen_height - 1);
        // Both the line colour and the fill are set to 9, as some cases draw with bar and others
        // with line or rectangle.
        setcolor(9);
        setfillstyle(SOLID_FILL, 9);
        c.draw();
        EXPECT_EQ(pixels_of(9).size(), c.pixels_on_screen) << c.what;
    }
}

TEST_F(Graphics, ImagesPartlyOffTheScreenAreClipped) {
    setfillstyle(SOLID_FILL, 5);
    bar(0, 0, 19, 19);
    // This patch of 3s is where the saved 0s will land; on a black screen they could not be seen.
    setfillstyle(SOLID_FILL, 3);
    bar(600, 440, 639, 479);
    // 30 x 30, the top-left 10 rows and columns off the screen: they save as 0.
    std::vector<std::uint8_t> saved(imagesize(-10, -10, 19, 19));
    getimage(-10, -10, 19, 19, saved.data());
    setfillstyle(SOLID_FILL, 0);
    // Removes the original 5s, so the ones found at the end must come from the saved image.
    bar(0, 0, 19, 19);
    putimage(630, 470, saved.data(), COPY_PUT);  // only the saved 0s land on screen
    // Column 25 of the image lands on screen column 0, so columns and rows 25 to 29 fill 0 to 4.
    // They were saved from 15 to 19 on the screen, inside the square of 5s.
    putimage(-25, -25, saved.data(), COPY_PUT);  // only the last 5 x 5 of the 5s do
    EXPECT_EQ(pixels_of(5), box(0, 0, 4, 4));
    Pixels threes = box(600, 440, 639, 479);
    // COPY_PUT writes 0s like any other colour, so the 10 x 10 overlap is lost from the patch of
    // 3s.
    for (const auto& p : box(630, 470, 639, 479)) threes.erase(p);
    EXPECT_EQ(pixels_of(3), threes);
}

TEST_F(Graphics, DetectionReportsTheAdapterFound) {
    struct Case {
        Adapter adapter;
        int driver;
        int error;
    };
    // With no adapter the error code appears twice: in the driver variable and as the result of
    // graphresult.
    const Case cases[] = {
        {Adapter::vga, VGA, grOk}, {Adapter::ega, 3, grOk}, {Adapter::none, grNotDetected, grNotDetected}};
    for (const Case& c : cases) {
        SessionConfig config;
        config.adapter = c.adapter;
        HeadlessMachine m(config);
        boot_pc(m);
        int driver = 0, mode = 0;
        detectgraph(&driver, &mode);
        EXPECT_EQ(driver, c.driver);
        EXPECT_EQ(graphresult(), c.error);
        EXPECT_EQ(graphresult(), grOk);  // reading clears it
        // The machine is local to this turn of the loop, so it is detached before it is destroyed.
        detach_machine();
    }
}

TEST(LibraryNumbers, ResultsAndChoicesHaveTheGraphicsLibrarysValues) {
    // A program compares graphresult() and detectgraph's driver with these
    // numbers, and passes the others: they are the library's documented ones.
    const std::pair<int, int> numbers[] = {
        {grOk, 0},         {grNotDetected, -2}, {grInvalidDriver, -4}, {grInvalidFont, -13}, {VGA, 9},     {VGAHI, 2},
        {SOLID_FILL, 1},   {COPY_PUT, 0},       {XOR_PUT, 1},          {OR_PUT, 2},          {AND_PUT, 3}, {NOT_PUT, 4},
        {TRIPLEX_FONT, 1}, {SMALL_FONT, 2},     {HORIZ_DIR, 0},        {VERT_DIR, 1},
    };
    for (const auto& [ours, documented] : numbers) EXPECT_EQ(ours, documented);
}

TEST(DriverRegistration, DamagedTableIsRefused) {
    HeadlessMachine m;
    boot_pc(m);
    const std::vector<std::uint8_t> damaged = damaged_copy_of_driver_table();
    EXPECT_LT(registerfarbgidriver(damaged.data()), 0);
    // Reading the result also clears it, so the negative value expected after initgraph below has
    // to come from initgraph and not from this registration.
    EXPECT_LT(graphresult(), 0);
    // Without a registered driver the mode cannot be entered.
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_FALSE(pc().graphics_mode);
    EXPECT_LT(graphresult(), 0);
    EXPECT_GE(registerfarbgidriver(vga_driver_table()), 0);
    EXPECT_EQ(graphresult(), grOk);
    // The same call as before now succeeds, which ties the earlier refusal to the missing
    // registration.
    initgraph(&driver, &mode, "");
    EXPECT_TRUE(pc().graphics_mode);
    detach_machine();
}

TEST_F(Graphics, GetpixelOffTheScreenReadsZero) {
    // The screen is filled with a colour other than 0, so a 0 can't be a pixel that was read by
    // mistake. For example, x = 640 in row 10 would be the first pixel of row 11 if the pixels
    // were simply indexed row by row.
    setfillstyle(SOLID_FILL, 9);
    bar(0, 0, screen_width - 1, screen_height - 1);
    const std::pair<int, int> off[] = {{-1, 0},   {0, -1},    {640, 10},    {639, 480},   {640, 480},
                                       {-1, 479}, {10, -100}, {INT_MAX, 0}, {0, INT_MAX}, {INT_MIN, INT_MIN}};
    for (const auto& [x, y] : off) EXPECT_EQ(getpixel(x, y), 0) << x << "," << y;
    // The four corner pixels are still on the screen, so the limits are 639 and 479 inclusive.
    for (const auto& [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}}) EXPECT_EQ(getpixel(x, y), 9);
}

TEST_F(Graphics, ImageCornersBeyondTheCoordinateRangeStopAtItsEdge) {
    // Coordinates are 16-bit: a corner past -32768 counts as -32768, so the
    // image is as tall as from row -32768, and put back from there it lands
    // on the rows it was taken from.
    for (int y = 0; y <= 1; ++y)
        for (int x = 0; x <= 3; ++x) putpixel(x, y, 1 + x + 4 * y);
    const auto before = pc().video.pixels;
    // Rows -32768 to 1 are 32770, and 4 pixels fit in one byte, so the first size is 6 + 32770 * 4
    // = 131086, more than 16 bits can hold. In the second case -32768 to 3 is 32772 pixels, which
    // take 4097 bytes per plane and row.
    const struct {
        int x1, y1, x2, y2, put_x, put_y;
        unsigned size;  // 6 header bytes, then 4 planes of whole bytes a row
    } cases[] = {{0, -40000, 3, 1, 0, -32768, 6u + 32770u * 4u * 1u},
                 {-40000, 0, 3, 1, -32768, 0, 6u + 2u * 4u * 4097u}};
    for (const auto& c : cases) {
        EXPECT_EQ(imagesize(c.x1, c.y1, c.x2, c.y2), c.size);
        std::vector<std::uint8_t> saved(imagesize(c.x1, c.y1, c.x2, c.y2));
        getimage(c.x1, c.y1, c.x2, c.y2, saved.data());
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, screen_width - 1, screen_height - 1);
        putimage(c.put_x, c.put_y, saved.data(), COPY_PUT);
        EXPECT_TRUE(pc().video.pixels == before) << c.x1 << "," << c.y1;
        // Put back at the far corner itself, which counts as the edge too.
        bar(0, 0, screen_width - 1, screen_height - 1);
        putimage(c.x1, c.y1, saved.data(), COPY_PUT);
        EXPECT_TRUE(pc().video.pixels == before) << "put at " << c.x1 << "," << c.y1;
    }
}

TEST_F(Graphics, LineEndsBeyondTheCoordinateRangeStopAtItsEdge) {
    // A steep line from far off: only its last rows are on the screen, and
    // they lie where the line from row (or column) -32768 puts them, drawn
    // from either end.
    struct Line {
        int x1, y1, x2, y2;
    };
    const std::pair<Line, Line> cases[] = {
        {{0, -40000, 639, 479}, {0, -32768, 639, 479}}, {{-40000, 0, 639, 479}, {-32768, 0, 639, 479}},
        {{639, 479, 0, -40000}, {639, 479, 0, -32768}}, {{639, 479, -40000, 0}, {639, 479, -32768, 0}},
        {{0, 0, 40000, 479}, {0, 0, 32767, 479}},       {{0, 0, 639, 40000}, {0, 0, 639, 32767}},
    };
    for (const auto& [far, clamped] : cases) {
        setfillstyle(SOLID_FILL, 0);
        bar(0, 0, screen_width - 1, screen_height - 1);
        setcolor(12);
        // The line from the edge of the range is drawn first and serves as the reference. The
        // start matters: at row 0, a line to (639, 479) is near x = 629.8 when it starts at (0,
        // -32768), but near 631.4 from (0, -40000).
        line(clamped.x1, clamped.y1, clamped.x2, clamped.y2);
        const Pixels from_the_edge = pixels_of(12);
        // Two empty sets would compare equal, so the reference must have pixels on the screen.
        ASSERT_FALSE(from_the_edge.empty());
        bar(0, 0, screen_width - 1, screen_height - 1);
        line(far.x1, far.y1, far.x2, far.y2);
        EXPECT_EQ(pixels_of(12), from_the_edge) << far.x1 << "," << far.y1 << " " << far.x2 << "," << far.y2;
    }
}

// The headless machine, keeping the colours of the last frame it was handed.
class FrameKeepingMachine : public HeadlessMachine {
public:
    bool had_palette = false;
    // Holds a copy, and keeps its previous values when a frame comes without a palette;
    // had_palette tells the two apart.
    std::array<std::uint8_t, 16> palette{};
    std::uint8_t pixel_55_55 = 0;

    // The base class handles the frame first, so presents() goes on working for the tests. The
    // colours are then copied, so they can be checked after the call without holding on to the
    // frame's pointers.
    void present(const FrameView& frame) override {
        HeadlessMachine::present(frame);
        had_palette = frame.palette != nullptr;
        if (had_palette) palette = *frame.palette;
        // Pixels are stored row by row, so (55, 55) is at 55 * 640 + 55 = 35255, inside the bar
        // drawn by the test below.
        pixel_55_55 = frame.pixels[55 * screen_width + 55];
    }
};

TEST(Presenting, TheFrameCarriesThePaletteOfTheMoment) {
    FrameKeepingMachine m;
    boot_pc(m);
    init_graphics();
    setfillstyle(SOLID_FILL, 6);
    bar(50, 50, 60, 60);
    m.wait_until(frame_start_us(1));
    wait_retrace();
    // Without a presented frame the members would still hold their initial values, and the checks
    // below would say nothing about present.
    ASSERT_GT(m.presents(), 0);
    ASSERT_TRUE(m.had_palette);
    EXPECT_EQ(m.pixel_55_55, 6);
    EXPECT_EQ(ega_to_rgb(m.palette[6]), 0xAA5500u);  // colour 6, brown
    setpalette(6, 12);
    wait_retrace();
    EXPECT_EQ(m.palette[6], 12);
    // The pixel still holds colour number 6; only the palette that came with the frame changed.
    EXPECT_EQ(ega_to_rgb(m.palette[m.pixel_55_55]), 0xAA0055u);
    detach_machine();
}

}  // namespace
