// Where the desktop window puts the picture and how it scales it: whole
// multiples while they fill the window well, else sharp scaling to the
// largest 4:3 area, through the smallest whole multiple at least that big.
#include <gtest/gtest.h>

#include "platform/sdl/picture_layout.h"

namespace {

struct LayoutCase {
    int out_w, out_h;
    Scaling scaling;
    int x, y, w, h;
    bool sharp;
    int multiple;
};

class PictureLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PictureLayoutTest, PlacesAndScalesThePicture) {
    const LayoutCase& c = GetParam();
    const PictureLayout l = layout_picture(c.out_w, c.out_h, c.scaling);
    EXPECT_EQ(l.x, c.x);
    EXPECT_EQ(l.y, c.y);
    EXPECT_EQ(l.w, c.w);
    EXPECT_EQ(l.h, c.h);
    EXPECT_EQ(l.sharp, c.sharp);
    EXPECT_EQ(l.multiple, c.multiple);
}

constexpr Scaling autom = Scaling::automatic;
INSTANTIATE_TEST_SUITE_P(Windows, PictureLayoutTest,
                         ::testing::Values(
                             // Exact whole multiples stay exact.
                             LayoutCase{640, 480, autom, 0, 0, 640, 480, false, 1},
                             LayoutCase{1280, 960, autom, 0, 0, 1280, 960, false, 2},
                             LayoutCase{1280, 1000, autom, 0, 20, 1280, 960, false, 2},
                             LayoutCase{2560, 1440, autom, 320, 0, 1920, 1440, false, 3},
                             // A whole multiple within 10 % of the 4:3 fit keeps its borders.
                             LayoutCase{1366, 1000, autom, 43, 20, 1280, 960, false, 2},
                             LayoutCase{1680, 1050, autom, 200, 45, 1280, 960, false, 2},
                             // Much black: the largest 4:3 area, through the next multiple up.
                             LayoutCase{1366, 768, autom, 171, 0, 1024, 768, true, 2},
                             LayoutCase{1920, 1080, autom, 240, 0, 1440, 1080, true, 3},
                             LayoutCase{1500, 700, autom, 283, 0, 933, 700, true, 2},
                             LayoutCase{1000, 1200, autom, 0, 225, 1000, 750, true, 2},
                             // Forced either way.
                             LayoutCase{1366, 768, Scaling::integer, 363, 144, 640, 480, false, 1},
                             LayoutCase{1366, 1000, Scaling::sharp, 16, 0, 1333, 1000, true, 3},
                             LayoutCase{1280, 1000, Scaling::sharp, 0, 20, 1280, 960, false, 2},  // exact anyway
                             // Smaller than the picture: 1x, centred and cut.
                             LayoutCase{600, 400, autom, -20, -40, 640, 480, false, 1}));

}  // namespace

// The host's pointer on the game's screen: a window point's centre through
// the picture's place and scale, and the screen's edge pixels reached
// exactly at the picture's edges; off the picture the pointer stays on the
// nearest edge pixel.
namespace {

struct PointerCase {
    const char* window;
    PictureLayout picture;
    double per_point;  // output pixels per window point
    int window_x, window_y;
    int x, y;
    bool over;
};
std::ostream& operator<<(std::ostream& out, const PointerCase& c) {
    return out << c.window << ", window point " << c.window_x << "," << c.window_y;
}

constexpr PictureLayout at_1x{0, 0, 640, 480, false, 1};
constexpr PictureLayout at_2x{0, 0, 1280, 960, false, 2};
constexpr PictureLayout sharp_in_1366x768{171, 0, 1024, 768, true, 2};
constexpr PictureLayout letterboxed_in_1280x1000{0, 20, 1280, 960, false, 2};
constexpr PictureLayout letterboxed_in_1280x1002{0, 21, 1280, 960, false, 2};
constexpr PictureLayout pillarboxed_in_1366x1000{43, 20, 1280, 960, false, 2};
constexpr PictureLayout sharp_in_1920x1080{240, 0, 1440, 1080, true, 3};

class WindowPointer : public ::testing::TestWithParam<PointerCase> {};

TEST_P(WindowPointer, LandsOnTheScreenPixelUnderIt) {
    const PointerCase& c = GetParam();
    const ScreenPoint p = screen_point_of(c.picture, c.per_point, c.per_point, c.window_x, c.window_y);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    EXPECT_EQ(p.over_picture, c.over);
}

INSTANTIATE_TEST_SUITE_P(
    EdgesAndCorners, WindowPointer,
    ::testing::Values(
        // 1x: every window pixel a game pixel.
        PointerCase{"1x", at_1x, 1, 0, 0, 0, 0, true}, PointerCase{"1x", at_1x, 1, 639, 0, 639, 0, true},
        PointerCase{"1x", at_1x, 1, 0, 479, 0, 479, true}, PointerCase{"1x", at_1x, 1, 639, 479, 639, 479, true},
        PointerCase{"1x", at_1x, 1, -1, -1, 0, 0, false}, PointerCase{"1x", at_1x, 1, 640, 480, 639, 479, false},
        PointerCase{"1x", at_1x, 1, -300, 240, 0, 240, false}, PointerCase{"1x", at_1x, 1, 2000, -50, 639, 0, false},
        // 2x: blocks of two by two.
        PointerCase{"2x", at_2x, 1, 0, 0, 0, 0, true}, PointerCase{"2x", at_2x, 1, 1, 1, 0, 0, true},
        PointerCase{"2x", at_2x, 1, 2, 2, 1, 1, true}, PointerCase{"2x", at_2x, 1, 1277, 957, 638, 478, true},
        PointerCase{"2x", at_2x, 1, 1278, 958, 639, 479, true}, PointerCase{"2x", at_2x, 1, 1279, 959, 639, 479, true},
        PointerCase{"2x", at_2x, 1, 1280, 960, 639, 479, false}, PointerCase{"2x", at_2x, 1, 1279, 0, 639, 0, true},
        // 1.6x, centred between black bars left and right.
        PointerCase{"1366x768", sharp_in_1366x768, 1, 170, 0, 0, 0, false},
        PointerCase{"1366x768", sharp_in_1366x768, 1, 171, 0, 0, 0, true},
        PointerCase{"1366x768", sharp_in_1366x768, 1, 173, 2, 1, 1, true},
        PointerCase{"1366x768", sharp_in_1366x768, 1, 174, 3, 2, 2, true},  // the point's centre counts
        PointerCase{"1366x768", sharp_in_1366x768, 1, 1194, 767, 639, 479, true},
        PointerCase{"1366x768", sharp_in_1366x768, 1, 1195, 767, 639, 479, false},
        PointerCase{"1366x768", sharp_in_1366x768, 1, 0, 384, 0, 240, false},
        PointerCase{"1366x768", sharp_in_1366x768, 1, 1365, 384, 639, 240, false},
        // 2x with bars above and below.
        PointerCase{"1280x1000", letterboxed_in_1280x1000, 1, 0, 19, 0, 0, false},
        PointerCase{"1280x1000", letterboxed_in_1280x1000, 1, 0, 20, 0, 0, true},
        PointerCase{"1280x1000", letterboxed_in_1280x1000, 1, 1279, 979, 639, 479, true},
        PointerCase{"1280x1000", letterboxed_in_1280x1000, 1, 1279, 980, 639, 479, false},
        PointerCase{"1280x1000", letterboxed_in_1280x1000, 1, 640, 0, 320, 0, false},
        PointerCase{"1280x1000", letterboxed_in_1280x1000, 1, 640, 999, 320, 479, false},
        // 2x with bars on all four sides.
        PointerCase{"1366x1000", pillarboxed_in_1366x1000, 1, 42, 500, 0, 240, false},
        PointerCase{"1366x1000", pillarboxed_in_1366x1000, 1, 43, 500, 0, 240, true},
        PointerCase{"1366x1000", pillarboxed_in_1366x1000, 1, 1322, 500, 639, 240, true},
        PointerCase{"1366x1000", pillarboxed_in_1366x1000, 1, 1323, 500, 639, 240, false},
        PointerCase{"1366x1000", pillarboxed_in_1366x1000, 1, 43, 20, 0, 0, true},
        PointerCase{"1366x1000", pillarboxed_in_1366x1000, 1, 1322, 979, 639, 479, true},
        // 2.25x on a display of 1.5 pixels a point: 1280 x 720 points.
        PointerCase{"1920x1080 at 1.5", sharp_in_1920x1080, 1.5, 159, 0, 0, 0, false},
        PointerCase{"1920x1080 at 1.5", sharp_in_1920x1080, 1.5, 160, 0, 0, 0, true},
        PointerCase{"1920x1080 at 1.5", sharp_in_1920x1080, 1.5, 1119, 719, 639, 479, true},
        PointerCase{"1920x1080 at 1.5", sharp_in_1920x1080, 1.5, 1120, 719, 639, 479, false},
        // Two pixels a point: a point's centre can fall exactly on the
        // picture's first pixel, or just past its last.
        PointerCase{"1366x768 at 2", sharp_in_1366x768, 2, 84, 100, 0, 125, false},
        PointerCase{"1366x768 at 2", sharp_in_1366x768, 2, 85, 100, 0, 125, true},
        PointerCase{"1366x768 at 2", sharp_in_1366x768, 2, 597, 100, 639, 125, false},
        PointerCase{"1280x1002 at 2", letterboxed_in_1280x1002, 2, 0, 9, 0, 0, false},
        PointerCase{"1280x1002 at 2", letterboxed_in_1280x1002, 2, 0, 10, 0, 0, true},
        PointerCase{"1280x1002 at 2", letterboxed_in_1280x1002, 2, 639, 489, 639, 479, true},
        PointerCase{"1280x1002 at 2", letterboxed_in_1280x1002, 2, 639, 490, 639, 479, false}));

// Where the game puts its pointer, the host's goes: over that very pixel.
TEST(WindowPointerRoundTrip, EveryScreenPixelComesBackFromTheWindowPointOverIt) {
    struct Layout {
        const char* window;
        PictureLayout picture;
        double per_point;
    };
    const Layout layouts[] = {
        {"1x", at_1x, 1},
        {"2x", at_2x, 1},
        {"1366x768", sharp_in_1366x768, 1},
        {"1280x1000", letterboxed_in_1280x1000, 1},
        {"1366x1000", pillarboxed_in_1366x1000, 1},
        {"1920x1080 at 1.5", sharp_in_1920x1080, 1.5},
    };
    for (const Layout& l : layouts) {
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const WindowPoint w = window_point_of(l.picture, l.per_point, l.per_point, x, y);
                const ScreenPoint p = screen_point_of(l.picture, l.per_point, l.per_point, w.x, w.y);
                if ((p.x != x || p.y != y || !p.over_picture) && ++wrong <= 3)
                    ADD_FAILURE() << l.window << ": pixel " << x << "," << y << " -> window " << w.x << "," << w.y
                                  << " -> " << p.x << "," << p.y << (p.over_picture ? "" : " off the picture");
            }
        EXPECT_EQ(wrong, 0) << l.window;
    }
    // The corners themselves, where the host pointer goes.
    const WindowPoint top_left = window_point_of(sharp_in_1366x768, 1, 1, 0, 0);
    const WindowPoint bottom_right = window_point_of(sharp_in_1366x768, 1, 1, 639, 479);
    EXPECT_EQ(top_left.x, 171);
    EXPECT_EQ(top_left.y, 0);
    EXPECT_EQ(bottom_right.x, 1194);
    EXPECT_EQ(bottom_right.y, 767);
}

}  // namespace
