#pragma once
// The desktop's one clock, read by the game's thread and the audio thread
// alike: microseconds of a steady clock since the program started.

#include <chrono>
#include <cstdint>

inline std::uint64_t desktop_clock_us() {
    using clock = std::chrono::steady_clock;
    static const clock::time_point origin = clock::now();
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - origin).count());
}
