#include "platform/sdl/display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/sdl/desktop_clock.h"

namespace {

// Takes in what the display has sent; answers whether an event is queued.
bool event_queued() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

void DisplayWait::watch(SDL_Window* window) {
    display_fd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        display_fd_ = ConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
}

bool DisplayWait::wait(std::uint64_t deadline_us, bool must_poll) {
    for (;;) {
        // Pumping leaves Xlib's own queue empty, so what comes next shows on
        // the socket.
        if (event_queued()) return true;
        const std::uint64_t now = desktop_clock_us();
        if (now >= deadline_us) return false;
        const std::uint64_t left_us = deadline_us - now;
        if (display_fd_ >= 0 && !must_poll) {
            pollfd display{display_fd_, POLLIN, 0};
            const timespec timeout{static_cast<time_t>(left_us / 1000000u), static_cast<long>(left_us % 1000000u) * 1000L};
            // Readable, a signal (SDL turns SIGINT and SIGTERM into a quit
            // event at the next pump) or the deadline: look again.
            (void)ppoll(&display, 1, &timeout, nullptr);
            continue;
        }
        if (left_us > 2000) {
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((left_us - 1000) / 1000)) != 0) return true;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(left_us));
    }
}
