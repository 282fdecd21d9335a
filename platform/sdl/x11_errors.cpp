/*
 * Replaces Xlib's process-wide error handler with one that logs and returns, and probes the
 * display through a short-lived connection of its own; without Xlib's header both are stubs.
 */
#include "platform/sdl/x11_errors.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>

#include <cstdio>

namespace {
int report_x_error(Display*, XErrorEvent* e) {
    static int reported = 0;
    // The count starts at 0, so three errors print and later ones pass silently.
    if (reported++ < 3)
        std::fprintf(stderr, "veklija: X error %d on request %d (resource 0x%lx), ignored\n",
                     static_cast<int>(e->error_code), static_cast<int>(e->request_code), e->resourceid);
    return 0;
}
}  // namespace

void tolerate_x_errors() { XSetErrorHandler(report_x_error); }

bool x11_display_answers() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XCloseDisplay(display);
    return true;
}
#else
void tolerate_x_errors() {}
bool x11_display_answers() { return false; }
#endif
