// The pointer at the edges of the screen on the headless machine: the host
// pointer driven to each corner and past each edge, the pointer put there by
// the program, and clicks on the very edges leaving the instructions pages.

#include <gtest/gtest.h>

#include <string>

#include "screens/screens.h"
#include "support/headless_pc.h"
#include "support/screen_script.h"

using namespace screen_script;

namespace {

struct PointerCase {
    int to_x, to_y;  // asked for
    int x, y;        // as the program reads it
};

// The corners themselves, one pixel past each edge and each corner, and far
// past them (as a host window larger than the picture may report).
const PointerCase edges_and_corners[] = {
    {0, 0, 0, 0},           {639, 0, 639, 0},      {0, 479, 0, 479},      {639, 479, 639, 479},   {-1, 240, 0, 240},
    {640, 240, 639, 240},   {320, -1, 320, 0},     {320, 480, 320, 479},  {-1, -1, 0, 0},         {640, -1, 639, 0},
    {-1, 480, 0, 479},      {640, 480, 639, 479},  {-32768, 100, 0, 100}, {32767, 100, 639, 100}, {100, -32768, 100, 0},
    {100, 32767, 100, 479}, {-5000, 9000, 0, 479}, {9000, -5000, 639, 0}, {1, 1, 1, 1},           {638, 478, 638, 478},
};

TEST(PointerEdges, TheHostPointerPastAnyEdgeReadsAsTheScreensLastPixel) {
    for (const PointerCase& c : edges_and_corners) {
        HeadlessPc pc;
        pc.machine.move(c.to_x, c.to_y);
        MouseState s;
        mouse_state(s);
        EXPECT_EQ(s.x, c.x) << "host pointer at " << c.to_x << "," << c.to_y;
        EXPECT_EQ(s.y, c.y) << "host pointer at " << c.to_x << "," << c.to_y;
        EXPECT_EQ(s.buttons, 0);
    }
}

TEST(PointerEdges, TheProgramPutsThePointerOnTheScreenOnly) {
    for (const PointerCase& c : edges_and_corners) {
        HeadlessPc pc;
        const auto to_x = static_cast<std::int16_t>(c.to_x);
        const auto to_y = static_cast<std::int16_t>(c.to_y);
        EXPECT_EQ(mouse_move_to(to_x, to_y), 0);
        MouseState s;
        mouse_state(s);
        EXPECT_EQ(s.x, c.x) << "moved to " << c.to_x << "," << c.to_y;
        EXPECT_EQ(s.y, c.y) << "moved to " << c.to_x << "," << c.to_y;
        // The host is asked to put its own pointer where the driver's is.
        ASSERT_FALSE(pc.machine.warps().empty());
        EXPECT_EQ(pc.machine.warps().back(), (std::pair<int, int>{c.x, c.y})) << "moved to " << c.to_x << "," << c.to_y;
    }
}

// The pages have no press area of their own: a click anywhere leaves one,
// on the panel's border pixels, just outside them and on the screen's
// corners alike.
TEST(PointerEdges, AClickOnAnyEdgeLeavesAnInstructionsPage) {
    const std::pair<int, int> points[] = {
        {40, 30}, {610, 465}, {39, 29}, {611, 466}, {40, 10}, {610, 475},
        {0, 0},   {639, 0},   {0, 479}, {639, 479}, {41, 31}, {609, 464},
    };
    for (std::size_t first = 0; first + 2 < std::size(points); first += 3) {
        HeadlessPc pc;
        for (std::size_t i = first; i < first + 3; ++i) {
            pc.machine.wait_frames(4);
            pc.machine.click(points[i].first, points[i].second);
        }
        type(pc.machine, "after");
        arm_watchdog(pc.machine);
        show_instructions();
        EXPECT_EQ(keys_left(), "after") << "clicks from " << points[first].first << "," << points[first].second;
    }
}

}  // namespace
