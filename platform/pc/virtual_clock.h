#pragma once
// The PC's clock, the same on every machine. Its time is virtual: it moves
// only when the program waits (to the deadline) or a polling loop finds
// nothing (by a small quantum, never past the next frame boundary). The
// headless machine runs it as fast as it can; the desktop and the browser
// run it paced against their wall clock (platform/live/pacing.h), so the
// game sees the same times whatever the machine and a session replays from
// its input alone.

#include <cstdint>

inline constexpr std::uint64_t frames_per_second = 60;
inline constexpr std::uint64_t idle_quantum_us = 1000;

// Frame n begins n / 60 s after the origin, rounded up to the microsecond,
// so that frame_index(frame_offset_us(n)) == n exactly.
constexpr std::uint64_t frame_offset_us(std::uint64_t n) {
    return (n * 1000000u + frames_per_second - 1) / frames_per_second;
}
constexpr std::uint64_t frame_index(std::uint64_t offset_us) { return offset_us * frames_per_second / 1000000u; }
// The first frame start after offset_us.
constexpr std::uint64_t next_frame_offset_us(std::uint64_t offset_us) {
    return frame_offset_us(frame_index(offset_us) + 1);
}

class VirtualClock {
public:
    std::uint64_t now_us() const { return now_us_; }
    // A wait: the clock moves to the deadline (never back).
    void wait_until(std::uint64_t deadline_us) {
        if (deadline_us > now_us_) now_us_ = deadline_us;
    }
    // Where an empty poll takes the clock: a quantum on, never past the frame
    // boundary, and always at least a microsecond.
    std::uint64_t idle_target(std::uint64_t frame_boundary_us, std::uint64_t quantum_us = idle_quantum_us) const {
        const std::uint64_t step = now_us_ + quantum_us < frame_boundary_us ? now_us_ + quantum_us : frame_boundary_us;
        return step > now_us_ ? step : now_us_ + 1;
    }
    void idle(std::uint64_t frame_boundary_us, std::uint64_t quantum_us = idle_quantum_us) {
        now_us_ = idle_target(frame_boundary_us, quantum_us);
    }

private:
    std::uint64_t now_us_ = 0;
};
