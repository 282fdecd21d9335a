/*
 * Fits a window to its display by plain arithmetic: one function picks the picture's scale, the
 * other settles size, then position.
 */
#include "platform/sdl/window_fit.h"

#include <algorithm>

namespace {

// a clamped into [low, high]; a range that is empty keeps its low end.
int into(int a, int low, int high) { return std::max(low, std::min(a, high)); }

}  // namespace

int fitting_scale(int asked, const WindowRect& usable, const WindowBorders& b) {
    int scale = std::max(asked, 1);
    // In a 1920 x 1040 area with a 40-pixel title bar, 3 needs 1480 rows and fails, 2 needs 1000
    // and fits. Scale 1 is returned even where it does not fit.
    while (scale > 1 && (640 * scale + b.left + b.right > usable.w || 480 * scale + b.top + b.bottom > usable.h))
        --scale;
    return scale;
}

WindowRect keep_within(const WindowRect& usable, WindowRect window, const WindowBorders& b, int min_w, int min_h) {
    window.w = std::max(min_w, std::min(window.w, usable.w - b.left - b.right));
    window.h = std::max(min_h, std::min(window.h, usable.h - b.top - b.bottom));
    // The far limits depend on the final width and height, so the size is settled first.
    window.x = into(window.x, usable.x + b.left, usable.x + usable.w - b.right - window.w);
    window.y = into(window.y, usable.y + b.top, usable.y + usable.h - b.bottom - window.h);
    return window;
}
