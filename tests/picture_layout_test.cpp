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
