#pragma once
// Windows' keyboard settings (Control Panel > Keyboard) as a key repeat: the
// delay setting 0..3 is 250..1000 ms before the first repeat, the speed
// setting 0..31 about 2.5..30 repeats a second. Plain arithmetic, so the
// Linux tests check it too; windows_host.cpp reads the settings.

#include <algorithm>
#include <cstdint>

#include "platform/sdl/gamepad_input.h"

inline KeyRepeat repeat_from_keyboard_settings(int delay_setting, unsigned speed_setting) {
    KeyRepeat repeat;
    repeat.delay_ms = static_cast<std::uint32_t>(std::clamp(delay_setting, 0, 3) + 1) * 250u;
    const double per_second = 2.5 + std::min(speed_setting, 31u) * (30.0 - 2.5) / 31.0;
    repeat.interval_ms = static_cast<std::uint32_t>(1000.0 / per_second + 0.5);
    return repeat;
}
