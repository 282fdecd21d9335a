// The X connection as the desktop's precise wait sleeps in it
// (platform/sdl/display_wait.h).
#include <SDL_syswm.h>
#include <poll.h>

#include <ctime>

#include "platform/sdl/host_system.h"

int host_display_connection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return -1;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}

void host_sleep_on_display(int connection, std::uint64_t left_us) {
    pollfd display{connection, POLLIN, 0};
    const timespec timeout{static_cast<time_t>(left_us / 1000000u), static_cast<long>(left_us % 1000000u) * 1000L};
    // Readable, a signal (SDL turns SIGINT and SIGTERM into a quit event at
    // the next pump) or the deadline: the caller looks again.
    (void)ppoll(&display, 1, &timeout, nullptr);
}
