#include "platform/web/web_clock.h"

#include <algorithm>
#include <cmath>

WebClock::WebClock(PacingHost& host, std::uint64_t idle_quantum_us)
    : host_(host), idle_quantum_us_(idle_quantum_us), offset_ms_(host.wall_ms()) {}

std::uint64_t WebClock::virtual_at(double wall_ms) const {
    const double us = (wall_ms - offset_ms_) * 1000.0;
    return us <= 0 ? 0 : static_cast<std::uint64_t>(us);
}

void WebClock::hold_while_hidden() {
    const double hidden_at = host_.wall_ms();
    while (host_.page_hidden()) host_.sleep_ms(1000);
    // The time the page was away never happened for the game.
    offset_ms_ += host_.wall_ms() - hidden_at;
}

void WebClock::pace(std::uint64_t until_us, std::uint64_t sleep_until_us, bool wake_on_input) {
    if (until_us <= now_us_) return;
    for (;;) {
        if (host_.page_hidden()) hold_while_hidden();
        const double wall = host_.wall_ms();
        const double due = static_cast<double>(until_us) / 1000.0 + offset_ms_;
        if (wall >= due) {
            if (wall - due > longest_lag_ms) offset_ms_ = wall - static_cast<double>(until_us) / 1000.0;
            now_us_ = until_us;
            return;
        }
        const double wake_at = static_cast<double>(std::max(until_us, sleep_until_us)) / 1000.0 + offset_ms_;
        const int ms = static_cast<int>(std::ceil(wake_at - wall));
        if (host_.sleep_ms(ms) == PacingHost::Woken::input && wake_on_input) {
            const std::uint64_t arrived = std::clamp(virtual_at(host_.wall_ms()), now_us_, until_us);
            now_us_ = arrived;
            if (arrived < until_us) return;
        }
    }
}

void WebClock::wait_until(std::uint64_t deadline_us, bool wake_on_input) {
    pace(deadline_us, deadline_us, wake_on_input);
}

void WebClock::idle(std::uint64_t frame_boundary_us, bool wake_on_input) {
    // A poll that finds nothing moves on by the quantum, as on the headless
    // machine. When that is still ahead of the wall clock, sleep on to the
    // frame boundary (or the next input) rather than a quantum at a time:
    // the polls of the rest of the frame then follow at once, each a
    // quantum later in virtual time, and the page wakes once a frame.
    const std::uint64_t step = std::max(now_us_ + 1, std::min(now_us_ + idle_quantum_us_, frame_boundary_us));
    pace(step, frame_boundary_us, wake_on_input);
}
