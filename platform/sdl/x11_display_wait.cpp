// The X connection and the pads' device nodes as the desktop's precise
// wait sleeps in them (platform/sdl/display_wait.h).
#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

void host_sleep_on_display(int connection, const int* pad_watches, std::size_t pad_count, std::uint64_t left_us) {
    // The display and at most a few pads: SDL opens no more than a player has.
    constexpr std::size_t most = 17;
    pollfd fds[most];
    std::size_t n = 0;
    fds[n++] = pollfd{connection, POLLIN, 0};
    for (std::size_t i = 0; i < pad_count && n < most; ++i) fds[n++] = pollfd{pad_watches[i], POLLIN, 0};
    const timespec timeout{static_cast<time_t>(left_us / 1000000u), static_cast<long>(left_us % 1000000u) * 1000L};
    // Readable, a signal (SDL turns SIGINT and SIGTERM into a quit event at
    // the next pump) or the deadline: the caller looks again.
    (void)ppoll(fds, n, &timeout, nullptr);
}

int host_watch_pad(const char* device_path) {
    // Only a device node: an evdev or hidraw node hands what the pad sends
    // to every reader, each with a queue of its own, so ours wakes the wait
    // and SDL's still has it all.
    if (device_path == nullptr || std::strncmp(device_path, "/dev/", 5) != 0) return -1;
    return open(device_path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool host_drain_pad_watch(int watch) {
    char scrap[512];
    for (;;) {
        const ssize_t got = read(watch, scrap, sizeof scrap);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        // Nothing more for now; an end or any other error is a device gone.
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void host_stop_pad_watch(int watch) {
    if (watch >= 0) close(watch);
}
