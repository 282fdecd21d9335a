#include "platform/sdl/display_wait.h"

#include <chrono>
#include <thread>

#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/host_system.h"

namespace {

// Takes in what the display has sent; answers whether an event is queued.
bool event_queued() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

}  // namespace

void DisplayWait::watch(SDL_Window* window) { display_fd_ = host_display_connection(window); }

bool DisplayWait::wait(std::uint64_t deadline_us, bool must_poll) {
    for (;;) {
        // Pumping leaves Xlib's own queue empty, so what comes next shows on
        // the socket.
        if (event_queued()) return true;
        const std::uint64_t now = desktop_clock_us();
        if (now >= deadline_us) return false;
        const std::uint64_t left_us = deadline_us - now;
        if (display_fd_ >= 0 && !must_poll) {
            host_sleep_on_display(display_fd_, left_us);
            continue;
        }
        if (left_us > 2000) {
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((left_us - 1000) / 1000)) != 0) return true;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(left_us));
    }
}
