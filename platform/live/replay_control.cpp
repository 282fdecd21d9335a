/*
 * Turns key presses into requests for the machine and keeps the state they build on: speed step,
 * pause, jump target and a pending restart. Each press is first placed by position(), so jumps add
 * up, and the title shows that same place.
 */
#include "platform/live/replay_control.h"

#include <cstdio>

namespace {
constexpr double speeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};
constexpr const char* speed_names[] = {"1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x"};
constexpr int speed_count = sizeof speeds / sizeof speeds[0];
// A jump on stops short of the end, so that the end is still seen.
constexpr std::uint64_t end_margin_us = 1'000'000;
}  // namespace

double ReplayControl::speed() const { return speeds[speed_step_]; }

std::uint64_t ReplayControl::position(std::uint64_t now_us) const {
    // While a restart is pending the clock still belongs to the old run and may be past the
    // target, so comparing times is not enough.
    if (restarting_ || now_us < unseen_to_us_) return unseen_to_us_;
    return now_us;
}

ReplayControl::Action ReplayControl::press(Key key, std::uint64_t now_us) {
    // Two presses of back at 0:40 give 0:30 and then 0:20, even if the machine has not yet
    // restarted.
    now_us = position(now_us);
    Action a;
    switch (key) {
    case Key::pause:
        paused_ = !paused_;
        a.pause_changed = true;
        break;
    case Key::faster:
    case Key::slower: {
        const int step = speed_step_ + (key == Key::faster ? 1 : -1);
        if (step < 0 || step >= speed_count) break;
        speed_step_ = step;
        a.speed_changed = true;
        break;
    }
    case Key::forward: {
        // In a 30-second recording the last target is 0:29: a jump from 0:25 lands there, and from
        // 0:29 on the key does nothing.
        const std::uint64_t last = length_us_ > end_margin_us ? length_us_ - end_margin_us : 0;
        const std::uint64_t to = now_us + jump_us < last ? now_us + jump_us : last;
        if (to <= now_us) break;
        a.unseen_to_us = unseen_to_us_ = to;
        break;
    }
    case Key::back:
        a.restart = restarting_ = true;
        a.unseen_to_us = unseen_to_us_ = now_us > jump_us ? now_us - jump_us : 0;
        break;
    case Key::restart:
        a.restart = restarting_ = true;
        // Clears the target of a jump still on its way, so the new run is seen from its first
        // moment.
        unseen_to_us_ = 0;
        break;
    case Key::end: a.end = true; break;
    }
    return a;
}

std::string replay_clock_text(std::uint64_t us) {
    const std::uint64_t s = us / 1'000'000;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return text;
}

std::string ReplayControl::title(std::uint64_t now_us) const {
    const std::uint64_t where = position(now_us);
    const std::uint64_t at = where < length_us_ ? where : length_us_;
    std::string t =
        "Veklija - " + replay_clock_text(at) + " / " + replay_clock_text(length_us_) + ", " + speed_names[speed_step_];
    if (paused_) t += ", paused";
    return t;
}
