#include "platform/sdl/display_wait.h"

#include <algorithm>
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

bool DisplayWait::wait(std::uint64_t deadline_us, GamepadInput& pads) {
    // How often a pad with nothing to sleep in is looked at: what a pad
    // sends waits at most this long, a fraction of a frame.
    constexpr std::uint64_t unwatched_pad_poll_us = 4000;
    for (;;) {
        // Pumping leaves Xlib's own queue empty, so what comes next shows on
        // the socket; it reads the pads too (SDL updates them at every pump).
        if (event_queued()) return true;
        const std::uint64_t now = desktop_clock_us();
        if (now >= deadline_us) return false;
        const std::uint64_t left_us = deadline_us - now;
        if (display_fd_ >= 0) {
            const std::vector<int>& watches = pads.watches();
            host_sleep_on_display(display_fd_, watches.data(), watches.size(),
                                  pads.any_unwatched() ? std::min(left_us, unwatched_pad_poll_us) : left_us);
            pads.drain_watches();
            continue;
        }
        if (left_us > 2000) {
            if (SDL_WaitEventTimeout(nullptr, static_cast<int>((left_us - 1000) / 1000)) != 0) return true;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(left_us));
    }
}
