/*
 * Asks the X server, over SDL's own connection, for the keyboard's auto-repeat delay and interval;
 * where that fails, the caller gets KeyRepeat as constructed.
 */
#include "platform/sdl/host_system.h"

// SDL's headers leave the X11 part of the window-system info to whoever
// says it is there.
#if __has_include(<X11/XKBlib.h>)
#include <X11/XKBlib.h>
#ifndef SDL_VIDEO_DRIVER_X11
#define SDL_VIDEO_DRIVER_X11 1
#endif
#define VEKLIJA_XKB 1
#endif

#include <SDL_syswm.h>

KeyRepeat host_key_repeat(SDL_Window* window) {
    KeyRepeat repeat;
#ifdef VEKLIJA_XKB
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        unsigned int delay_ms = 0, interval_ms = 0;
        // Both values must be above zero before either is stored, so a failed query or a zero
        // leaves the initial pair whole.
        if (XkbGetAutoRepeatRate(info.info.x11.display, XkbUseCoreKbd, &delay_ms, &interval_ms) && delay_ms > 0 &&
            interval_ms > 0) {
            repeat.delay_ms = delay_ms;
            repeat.interval_ms = interval_ms;
        }
    }
#else
    (void)window;
#endif
    return repeat;
}
