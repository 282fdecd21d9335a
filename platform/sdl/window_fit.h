#pragma once
// Keeping a window on its display: its size within the display's usable
// area (the screen less panels and docks) with its frame around it, and its
// position such that the whole frame, title bar first, lies on it. Plain
// arithmetic, no SDL: the rule is unit-tested.

struct WindowRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const WindowRect&) const = default;
};

// The frame the window manager puts around a window's picture.
struct WindowBorders {
    int top = 0;  // the title bar
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// What a frame is taken to be before the window manager has said (a
// window not yet mapped): room for a title bar.
inline constexpr WindowBorders assumed_borders{40, 0, 0, 0};

// The largest whole multiple of 640 x 480, at most `asked` (at least 1),
// whose window fits in the usable area with its frame.
int fitting_scale(int asked, const WindowRect& usable, const WindowBorders& borders);

// The window (its picture's area, in the usable area's coordinates) made to
// fit: no smaller than min_w x min_h, no larger than the usable area less
// the frame, moved on so that the frame lies on the usable area; where the
// area is smaller than the least size, the title bar's left end stays on it.
WindowRect keep_within(const WindowRect& usable, WindowRect window, const WindowBorders& borders, int min_w, int min_h);
