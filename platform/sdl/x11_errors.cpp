/*
 * Replaces Xlib's process-wide error handler with one that logs and returns, and probes for an X
 * server over a short-lived connection. Without Xlib's headers the first does nothing and the
 * second answers false.
 */
#include "platform/sdl/host_system.h"

#include <cstring>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>

#include <cstdio>

namespace {
int report_x_error(Display*, XErrorEvent* e) {
    static int reported = 0;
    // Errors one to three are printed; the fourth and later pass silently, so a burst cannot flood
    // stderr.
    if (reported++ < 3)
        std::fprintf(stderr, "veklija: X error %d on request %d (resource 0x%lx), ignored\n",
                     static_cast<int>(e->error_code), static_cast<int>(e->request_code), e->resourceid);
    return 0;
}
void tolerate_x_errors() { XSetErrorHandler(report_x_error); }
}  // namespace

bool host_display_answers() {
    // A null name makes Xlib read DISPLAY.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}
#else
namespace {
void tolerate_x_errors() {}
}  // namespace
bool host_display_answers() { return false; }
#endif

void prepare_host_video() { tolerate_x_errors(); }

void host_video_started(const char* driver) {
    // Installing the handler again is harmless; a null driver counts as not X11.
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) tolerate_x_errors();
}

const char* host_display_missing() {
    return "no X11 or Wayland display (DISPLAY and WAYLAND_DISPLAY are unset or unreachable)";
}

// A display SDL's video started on takes a window.
bool host_window_can_open() { return true; }
