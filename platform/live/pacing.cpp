/*
 * Waits until the wall clock reaches the moment a virtual time is due, then moves the virtual
 * clock there. Pacer keeps the mapping as an offset and an anchor; dropped lag and frozen time
 * both push the offset later. PacedClock loops between reading the wall, correcting the pacer and
 * sleeping, and the idle for input ends in the same pace_to as other waits.
 */
#include "platform/live/pacing.h"

#include "platform/pc/emulated_pc.h"

void Pacer::start(std::uint64_t wall_us, std::uint64_t virtual_us) {
    if (frozen_) frozen_since_us_ = wall_us;  // due from now: what was frozen before does not count
    // Anchor plus offset equals wall_us, so virtual_us is due now at any speed. At speed 2,
    // start(5000, 1000) makes moment 3000 due at 6000.
    anchor_us_ = static_cast<std::int64_t>(virtual_us);
    offset_us_ = static_cast<std::int64_t>(wall_us) - static_cast<std::int64_t>(virtual_us);
}

void Pacer::set_speed(std::uint64_t wall_us, std::uint64_t virtual_us, double speed) {
    speed_ = speed > 0 ? speed : 1.0;
    start(wall_us, virtual_us);
}

std::uint64_t Pacer::drop_long_lag(std::uint64_t wall_us, std::uint64_t target_us) {
    const std::uint64_t lag = lag_us(wall_us, target_us);
    if (lag <= lag_drop_us_) return 0;
    // Makes the target due at this very wall time. With the default limit, a lag of 300000 moves
    // the offset by 300000, while one of exactly 250000 is left to be caught up.
    offset_us_ += static_cast<std::int64_t>(lag);
    dropped_us_ += lag;
    return lag;
}

void Pacer::freeze(std::uint64_t wall_us) {
    if (frozen_) return;
    frozen_ = true;
    frozen_since_us_ = wall_us;
}

void Pacer::thaw(std::uint64_t wall_us) {
    if (!frozen_) return;
    frozen_ = false;
    const std::uint64_t spent = wall_us > frozen_since_us_ ? wall_us - frozen_since_us_ : 0;
    offset_us_ += static_cast<std::int64_t>(spent);
    frozen_total_us_ += spent;
}

void PacedClock::pace_to(std::uint64_t target_us, std::uint64_t sleep_until_us, bool observe_lag) {
    bool oversleep = sleep_until_us > target_us;
    for (;;) {
        const std::uint64_t wall = host_.wall_us();
        if (host_.holds_still()) {
            pacer_.freeze(wall);
            host_.sleep_until(wall + hold_still_check_us);
            continue;
        }
        // Thawing comes before the lag is measured, or the time held still would count as lag.
        pacer_.thaw(wall);
        if (const std::uint64_t dropped = pacer_.drop_long_lag(wall, target_us); dropped != 0 && observer_ != nullptr)
            observer_->lag_dropped(dropped);
        const std::uint64_t due = pacer_.wall_for(target_us);
        if (wall >= due) {
            if (!oversleep && observe_lag && observer_ != nullptr) observer_->lag(wall - due);
            break;
        }
        // Input ends an oversleep: on to the target only.
        if (sleep_for(oversleep ? sleep_until_us : target_us)) oversleep = false;
    }
    clock_.wait_until(target_us);
    if (observer_ == nullptr) return;
    // On the PC's frames, which count from its clock's origin.
    const std::int64_t frame = frame_at(target_us);
    if (frame_start_us(frame) == target_us) observer_->tick(frame, host_.wall_us());
}

bool PacedClock::sleep_for(std::uint64_t virtual_us) {
    // Set only for the length of the sleep, so that input arriving during it can be stamped no
    // later than this moment.
    asleep_for_us_ = virtual_us;
    const bool input = host_.sleep_until(pacer_.wall_for(virtual_us));
    asleep_for_us_.reset();
    return input;
}

void PacedClock::idle_until_input(std::uint64_t origin_us, const NextInput& next_input) {
    // Asks again at every early wake: what comes may change while asleep
    // (input arriving, a replay's controls, the host holding still).
    std::uint64_t target = 0;
    for (;;) {
        const std::uint64_t wall = host_.wall_us();
        const std::optional<std::uint64_t> input = next_input();
        if (!input) {
            host_.sleep_until(wall + hold_still_check_us);
            continue;
        }
        const std::uint64_t now = clock_.now_us();
        // Input later than now allows one longer step towards it; input already due takes an
        // ordinary idle step.
        target = *input > now && now >= origin_us
                     ? origin_us + idle_skip_target(now - origin_us, *input - origin_us)
                     : clock_.idle_target(origin_us + next_frame_offset_us(now - origin_us));
        // Holding still, the pacer freezes there, as it does for any wait.
        if (host_.holds_still()) break;
        const std::uint64_t due = pacer_.wall_for(target);
        if (wall >= due) break;
        sleep_for(target);
    }
    const std::uint64_t now = clock_.now_us();
    if (observer_ != nullptr && target > now + 1) {
        // Counts to target - 1, so that a frame beginning exactly at target is left to the tick in
        // pace_to.
        const std::int64_t through = frame_at(target - 1);
        observer_->passed(through, pacer_.wall_for(frame_start_us(through)));
    }
    pace_to(target, target, false);
}
