/*
 * Fits the game's picture into the output as a centred rectangle, then uses that same rectangle to
 * convert points between the window and the game's pixels, in either direction. The functions keep
 * no state, so both conversions need the layout the picture was drawn with, and scales that are
 * not zero.
 */
#include "platform/sdl/picture_layout.h"

#include <algorithm>

#include "platform/pc/emulated_pc.h"

namespace {

PictureLayout centred(int out_w, int out_h, int w, int h) {
    PictureLayout l;
    l.w = w;
    l.h = h;
    l.x = (out_w - w) / 2;
    l.y = (out_h - h) / 2;
    return l;
}

}  // namespace

PictureLayout layout_picture(int out_w, int out_h, Scaling scaling) {
    // At least 1, so a window under 640 x 480 still gets a full layout; its offsets then go
    // negative.
    const int whole = std::max(1, std::min(out_w / screen_width, out_h / screen_height));
    PictureLayout integer = centred(out_w, out_h, screen_width * whole, screen_height * whole);
    integer.multiple = whole;
    // The largest 4:3 area, as wide as the window or as tall as it.
    int fit_w = out_w, fit_h = out_w * screen_height / screen_width;
    if (fit_h > out_h) {
        fit_h = out_h;
        fit_w = out_h * screen_width / screen_height;
    }
    // A window smaller than the picture (it should not be) shows it at 1x, cut.
    if (fit_w <= screen_width || scaling == Scaling::integer || fit_h == integer.h) return integer;
    // At 1920 x 1080 the whole multiple is 2, 960 high, and the fit is 1440 x 1080. 960 falls
    // short of 972, so automatic scaling goes on to sharp, with multiple 3.
    if (scaling == Scaling::automatic && integer.h >= whole_multiple_share * fit_h) return integer;
    PictureLayout sharp = centred(out_w, out_h, fit_w, fit_h);
    sharp.sharp = true;
    sharp.multiple = (fit_h + screen_height - 1) / screen_height;
    return sharp;
}

ScreenPoint screen_point_of(const PictureLayout& picture, double pixels_per_point_x, double pixels_per_point_y,
                            int window_x, int window_y) {
    const double px = (window_x + 0.5) * pixels_per_point_x - picture.x;
    const double py = (window_y + 0.5) * pixels_per_point_y - picture.y;
    ScreenPoint p;
    p.over_picture = px >= 0 && py >= 0 && px < picture.w && py < picture.h;
    p.x = std::clamp(static_cast<int>(px >= 0 ? px * screen_width / picture.w : -1), 0, screen_width - 1);
    p.y = std::clamp(static_cast<int>(py >= 0 ? py * screen_height / picture.h : -1), 0, screen_height - 1);
    return p;
}

WindowPoint window_point_of(const PictureLayout& picture, double pixels_per_point_x, double pixels_per_point_y, int x,
                            int y) {
    // With the picture at x 240 and 1440 wide, screen x 0 is centred at 241.125; at one pixel per
    // point that gives 241, which screen_point_of takes back to 0.
    const double px = picture.x + (x + 0.5) * picture.w / screen_width;
    const double py = picture.y + (y + 0.5) * picture.h / screen_height;
    return {static_cast<int>(px / pixels_per_point_x), static_cast<int>(py / pixels_per_point_y)};
}
