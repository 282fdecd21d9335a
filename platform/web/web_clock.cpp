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

void WebClock::wait_until(std::uint64_t deadline_us, bool wake_on_input) {
    if (deadline_us <= now_us_) return;
    for (;;) {
        if (host_.page_hidden()) hold_while_hidden();
        const double wall = host_.wall_ms();
        const double due = static_cast<double>(deadline_us) / 1000.0 + offset_ms_;
        if (wall >= due) {
            if (wall - due > longest_lag_ms) offset_ms_ = wall - static_cast<double>(deadline_us) / 1000.0;
            now_us_ = deadline_us;
            return;
        }
        const int ms = static_cast<int>(std::ceil(due - wall));
        if (host_.sleep_ms(ms) == PacingHost::Woken::input && wake_on_input) {
            const std::uint64_t arrived = std::clamp(virtual_at(host_.wall_ms()), now_us_, deadline_us);
            now_us_ = arrived;
            if (arrived < deadline_us) return;
        }
    }
}

void WebClock::idle(std::uint64_t frame_boundary_us, bool wake_on_input) {
    const std::uint64_t step = std::min(now_us_ + idle_quantum_us_, frame_boundary_us);
    wait_until(std::max(now_us_ + 1, step), wake_on_input);
}
