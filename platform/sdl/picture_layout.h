#pragma once
// Where the 640 x 480 picture goes in a window of a given size, and how it
// is scaled there. Plain arithmetic, no SDL: the rule is unit-tested.
//
// Whole multiples are exact: every game pixel a square block of k x k. When
// the largest whole multiple would leave much of the window black, the
// picture fills the largest 4:3 area instead, by sharp scaling: enlarged
// nearest-neighbour to the smallest whole multiple at least that big, then
// shrunk smoothly to the final size. Shrinking from the next multiple up
// mixes at most one output pixel at each block edge (enlarging from the one
// below would smear each edge over more than a pixel), so blocks keep square
// edges.

#include "platform/sdl/desktop_options.h"

struct PictureLayout {
    int x = 0;  // in output pixels
    int y = 0;
    int w = 640;
    int h = 480;
    bool sharp = false;  // false: a whole multiple, drawn nearest-neighbour
    int multiple = 1;    // the whole multiple; with sharp, the intermediate's
};

// "Much of it black": a whole multiple is kept while it reaches this share of
// the largest 4:3 fit's height (and so its width), i.e. borders of at most
// 5 % a side beyond what the window's shape already leaves.
constexpr double whole_multiple_share = 0.9;

PictureLayout layout_picture(int out_w, int out_h, Scaling scaling);

// Where a window point (as the host's pointer events give it) falls on the
// 640 x 480 screen: its centre, in output pixels (a point is several of them
// on a high-density display), into the picture and down to the game's
// pixels. A point off the picture is kept on the screen's nearest edge.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    bool over_picture = false;
};
ScreenPoint screen_point_of(const PictureLayout& picture, double pixels_per_point_x, double pixels_per_point_y,
                            int window_x, int window_y);

// The window point over the centre of screen pixel (x, y): where the host's
// pointer is put when the game moves its own.
struct WindowPoint {
    int x = 0;
    int y = 0;
};
WindowPoint window_point_of(const PictureLayout& picture, double pixels_per_point_x, double pixels_per_point_y, int x,
                            int y);
