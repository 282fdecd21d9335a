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

// The idle polls of a loop that only polls input, counted without running
// them. Each empty poll takes the clock a quantum on, never past the next
// frame boundary (VirtualClock::idle_target); offsets are from the frame
// origin. How many of those polls, from offset_us on, come before until_us:
constexpr std::uint64_t idle_polls_before(std::uint64_t offset_us, std::uint64_t until_us,
                                          std::uint64_t quantum_us = idle_quantum_us) {
    std::uint64_t count = 0;
    while (offset_us < until_us) {
        const std::uint64_t boundary = next_frame_offset_us(offset_us);
        if (until_us <= boundary) return count + (until_us - offset_us + quantum_us - 1) / quantum_us - 1;
        count += (boundary - offset_us + quantum_us - 1) / quantum_us;
        offset_us = boundary;
    }
    return count;
}
// Where `polls` idle polls take the clock from offset_us.
constexpr std::uint64_t after_idle_polls(std::uint64_t offset_us, std::uint64_t polls,
                                         std::uint64_t quantum_us = idle_quantum_us) {
    while (polls > 0) {
        const std::uint64_t boundary = next_frame_offset_us(offset_us);
        const std::uint64_t to_boundary = (boundary - offset_us + quantum_us - 1) / quantum_us;
        if (polls < to_boundary) return offset_us + polls * quantum_us;
        polls -= to_boundary;
        offset_us = boundary;
    }
    return offset_us;
}

// A loop that only polls input, idling at offset_us, with the next input
// due at input_us: where one idle may take the clock in a single step so
// that the loop then reads that input exactly when, and in exactly the poll
// where, it would have had it idled all the way there: it skips a whole
// number of idle_skip_multiple polls, every one of them before the input.
// A game's polling loop makes one to four polls a pass (a key and the
// mouse), so skipping a multiple of 12 leaves it at the same place in its
// pass. The answer is the ordinary idle's target when nothing can be skipped.
inline constexpr std::uint64_t idle_skip_multiple = 12;
constexpr std::uint64_t idle_skip_target(std::uint64_t offset_us, std::uint64_t input_us,
                                         std::uint64_t quantum_us = idle_quantum_us) {
    const std::uint64_t before = idle_polls_before(offset_us, input_us, quantum_us);
    const std::uint64_t skipped = before / idle_skip_multiple * idle_skip_multiple;
    return after_idle_polls(offset_us, skipped + 1, quantum_us);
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
