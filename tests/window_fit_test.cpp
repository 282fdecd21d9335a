// Keeping the desktop's window on its display: the size within the usable
// area less the frame, the frame (title bar first) on the area.
#include <gtest/gtest.h>

#include "platform/sdl/window_fit.h"

namespace {

constexpr WindowRect full_hd{0, 0, 1920, 1080};
constexpr WindowBorders openbox{22, 1, 5, 1};

TEST(WindowFit, AScaleThatDoesNotFitComesDownToOneThatDoes) {
    struct Case {
        int asked;
        WindowRect usable;
        WindowBorders borders;
        int scale;
    };
    const Case cases[] = {
        {3, full_hd, openbox, 2},  // 1920 x 1440 cannot be on 1080 rows
        {2, full_hd, openbox, 2},
        {16, full_hd, openbox, 2},
        {2, {0, 0, 1366, 768}, openbox, 1},
        {2, {0, 0, 1280, 1024}, openbox, 1},  // 1280 and the side borders are wider than the screen
        {4, {0, 0, 2560, 1440}, assumed_borders, 2},
        {3, {0, 0, 3840, 2160}, openbox, 3},
        {1, {0, 0, 800, 600}, openbox, 1},
        {0, full_hd, openbox, 1},
        {2, {0, 27, 1920, 1053}, {60, 0, 0, 0}, 2},  // a panel and a tall title bar still leave room
        {2, {0, 27, 1920, 1000}, {60, 0, 0, 0}, 1},  // and a taller panel does not
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitting_scale(c.asked, c.usable, c.borders), c.scale)
            << c.asked << " on " << c.usable.w << "x" << c.usable.h;
}

TEST(WindowFit, KeepsTheFrameOnTheUsableArea) {
    struct Case {
        WindowRect usable, window;
        WindowRect kept;
    };
    const Case cases[] = {
        // Already on it: left alone.
        {full_hd, {100, 100, 1280, 960}, {100, 100, 1280, 960}},
        // The window: 1920 x 1440 at y = -140, its title bar off the top.
        {full_hd, {0, -140, 1920, 1440}, {1, 22, 1918, 1053}},
        // Off to the right and below: moved back, size kept.
        {full_hd, {1500, 900, 640, 480}, {1279, 595, 640, 480}},
        // Above the top: the title bar comes down onto the screen.
        {full_hd, {300, 0, 640, 480}, {300, 22, 640, 480}},
        // A panel at the top of the screen: the usable area starts below it.
        {{0, 30, 1920, 1050}, {300, 10, 640, 480}, {300, 52, 640, 480}},
        // A second display to the right of the first.
        {{1920, 0, 1280, 1024}, {1800, 500, 640, 480}, {1921, 500, 640, 480}},
        // A display smaller than the least size: the title bar's left end stays on it.
        {{0, 0, 600, 400}, {-50, -50, 800, 600}, {1, 22, 640, 480}},
    };
    for (const Case& c : cases) {
        const WindowRect kept = keep_within(c.usable, c.window, openbox, 640, 480);
        EXPECT_EQ(kept, c.kept) << c.window.x << "," << c.window.y << " " << c.window.w << "x" << c.window.h << " -> "
                                << kept.x << "," << kept.y << " " << kept.w << "x" << kept.h;
    }
}

}  // namespace
