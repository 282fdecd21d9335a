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
    if (scaling == Scaling::automatic && integer.h >= whole_multiple_share * fit_h) return integer;
    PictureLayout sharp = centred(out_w, out_h, fit_w, fit_h);
    sharp.sharp = true;
    sharp.multiple = (fit_h + screen_height - 1) / screen_height;
    return sharp;
}
