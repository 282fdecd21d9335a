// The desktop machine's needs of Windows beneath SDL (platform/sdl/host_system.h).

#include <windows.h>

#include <algorithm>

#include "platform/sdl/host_system.h"

// Win32 reports no errors that would end the process, and nothing but the
// player (or the system, as a close) takes the window away.
void prepare_host_video() {}
void host_video_started(const char*) {}

// As in a service or a session without a desktop.
const char* host_display_missing() { return "no desktop to open a window on"; }
void watch_for_destroyed_window(SDL_Window*) {}
bool is_destroyed_window_event(const SDL_Event&, SDL_Window*) { return false; }

// Windows' audio drivers say nothing on standard error.
void quiet_host_audio() {}

// The keyboard settings of Control Panel: a delay of 0..3 is 250..1000 ms;
// a speed of 0..31 is about 2.5..30 repeats a second.
KeyRepeat host_key_repeat(SDL_Window*) {
    KeyRepeat repeat;
    int delay = 0;
    DWORD speed = 0;
    if (SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0))
        repeat.delay_ms = static_cast<std::uint32_t>(std::clamp(delay, 0, 3) + 1) * 250u;
    if (SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0)) {
        const double per_second = 2.5 + std::min<DWORD>(speed, 31) * (30.0 - 2.5) / 31.0;
        repeat.interval_ms = static_cast<std::uint32_t>(1000.0 / per_second + 0.5);
    }
    return repeat;
}

// SDL's default order (Direct3D first) is the right one on Windows: where
// there is no GPU, Windows' own basic display driver still draws Direct3D.
bool host_renders_on_cpu() { return false; }
