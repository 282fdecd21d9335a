// The desktop machine's needs of Windows beneath SDL (platform/sdl/host_system.h).

#include <windows.h>

#include "platform/sdl/host_system.h"
#include "platform/sdl/windows_keyboard_settings.h"

// Win32 reports no errors that would end the process, and nothing but the
// player (or the system, as a close) takes the window away.
void prepare_host_video() {}
void host_video_started(const char*) {}

// As in a service or a session without a desktop.
const char* host_display_missing() { return "no desktop to open a window on"; }
bool host_display_answers() { return false; }
// A hidden window, made and let go: what the game's window would meet.
bool host_window_can_open() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (probe == nullptr) return false;
    SDL_DestroyWindow(probe);
    return true;
}
void tell_file_size_limits() {}
void watch_for_destroyed_window(SDL_Window*) {}
bool is_destroyed_window_event(const SDL_Event&, SDL_Window*) { return false; }
// SDL's own wait serves: it wakes on the window's messages.
int host_display_connection(SDL_Window*) { return -1; }
void host_sleep_on_display(int, const int*, std::size_t, std::uint64_t) {}
// SDL's own wait polls Windows' pads.
int host_watch_pad(const char*) { return -1; }
bool host_drain_pad_watch(int) { return false; }
void host_stop_pad_watch(int) {}

// Windows' audio drivers say nothing on standard error.
void quiet_host_audio() {}

// The keyboard settings of Control Panel; the common default for one that
// cannot be read.
KeyRepeat host_key_repeat(SDL_Window*) {
    const KeyRepeat fallback;
    int delay = 0;
    DWORD speed = 0;
    const bool have_delay = SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) != 0;
    const bool have_speed = SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0) != 0;
    KeyRepeat repeat = repeat_from_keyboard_settings(delay, speed);
    if (!have_delay) repeat.delay_ms = fallback.delay_ms;
    if (!have_speed) repeat.interval_ms = fallback.interval_ms;
    return repeat;
}

// SDL's default order (Direct3D first) is the right one on Windows: where
// there is no GPU, Windows' own basic display driver still draws Direct3D.
bool host_renders_on_cpu() { return false; }
