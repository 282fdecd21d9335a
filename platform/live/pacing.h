#pragma once
// The PC's virtual clock run against a wall clock, as the live machines (the
// desktop and the page) run it: the pacer, the paced wait and idle over a
// host's sleep, input stamping, and when a window's game stands still.

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/pc/virtual_clock.h"

// Virtual time paced against a wall clock: virtual moment v is due at wall
// time v + offset. Before virtual time passes a moment the machine waits
// until the wall has reached it; when the host is slow, virtual time lags and
// catches up by not waiting. A lag beyond lag_drop_us (a suspended laptop, a
// debugger) is dropped: the offset moves so that the game resumes where it
// stood instead of racing through the frames it missed. While frozen (a
// minimised window) wall time passes without counting.
class Pacer {
public:
    static constexpr std::uint64_t default_lag_drop_us = 250000;

    explicit Pacer(std::uint64_t lag_drop_us = default_lag_drop_us) : lag_drop_us_(lag_drop_us) {}

    // Virtual time `virtual_us` is due now; the speed stays as it was.
    void start(std::uint64_t wall_us, std::uint64_t virtual_us);
    // From now on virtual time runs `speed` times as fast as the wall (a
    // recording watched faster or slower); `virtual_us` is due at `wall_us`.
    void set_speed(std::uint64_t wall_us, std::uint64_t virtual_us, double speed);
    double speed() const { return speed_; }

    std::uint64_t wall_for(std::uint64_t virtual_us) const {
        const std::int64_t v = static_cast<std::int64_t>(virtual_us);
        if (speed_ == 1.0) return static_cast<std::uint64_t>(v + offset_us_);
        const double since = static_cast<double>(v - anchor_us_) / speed_;
        return static_cast<std::uint64_t>(anchor_us_ + offset_us_ + static_cast<std::int64_t>(since));
    }
    // The virtual moment a wall time maps to (0 before the start).
    std::uint64_t virtual_at(std::uint64_t wall_us) const {
        std::int64_t v = static_cast<std::int64_t>(wall_us) - offset_us_;
        if (speed_ != 1.0) v = anchor_us_ + static_cast<std::int64_t>(static_cast<double>(v - anchor_us_) * speed_);
        return v > 0 ? static_cast<std::uint64_t>(v) : 0;
    }
    // How far the wall is past the moment virtual_us was due (0 when not yet).
    std::uint64_t lag_us(std::uint64_t wall_us, std::uint64_t virtual_us) const {
        const std::uint64_t due = wall_for(virtual_us);
        return wall_us > due ? wall_us - due : 0;
    }

    // Virtual time is about to pass `target_us`. Drops a lag beyond the
    // limit (answering the lag dropped, 0 when none) and then answers, via
    // wall_for, the wall time to wait for.
    std::uint64_t drop_long_lag(std::uint64_t wall_us, std::uint64_t target_us);
    std::uint64_t dropped_us() const { return dropped_us_; }

    // Freezing holds virtual time still; thawing shifts the offset by the
    // wall time spent frozen, so the game goes on from the same moment.
    void freeze(std::uint64_t wall_us);
    void thaw(std::uint64_t wall_us);
    bool frozen() const { return frozen_; }
    std::uint64_t frozen_total_us() const { return frozen_total_us_; }

private:
    std::uint64_t lag_drop_us_;
    // Virtual moment v is due at wall anchor + offset + (v - anchor) / speed.
    std::int64_t offset_us_ = 0;
    std::int64_t anchor_us_ = 0;
    double speed_ = 1.0;
    bool frozen_ = false;
    std::uint64_t frozen_since_us_ = 0;
    std::uint64_t frozen_total_us_ = 0;
    std::uint64_t dropped_us_ = 0;
};

// When a window's game stands still: minimised or hidden, or without the
// focus it once had (a window that never had focus runs), unless the player
// asked it to keep running; never once it is being closed.
struct WindowPresence {
    bool minimized = false;
    bool hidden = false;
    bool had_focus = false;
    bool focused = false;
    bool closing = false;
    bool keep_running = false;
    // A game nobody can see is always held; one merely behind another window
    // is held only unless --keep-running asks it to play on.
    bool freezes() const { return !closing && (minimized || hidden || (!keep_running && had_focus && !focused)); }
};

// What a paced clock needs of its host: the wall clock, a sleep that ends
// early when host input arrives, and whether the game stands still (a
// hidden page or window).
class PacingHost {
public:
    virtual ~PacingHost() = default;
    virtual std::uint64_t wall_us() = 0;
    // Sleeps until the wall reaches wall_us, or less: answers true when host
    // input arrived and ended the sleep. A change of holds_still also ends it.
    virtual bool sleep_until(std::uint64_t wall_us) = 0;
    virtual bool holds_still() { return false; }
};

// What a paced clock can tell about how it keeps time, for a machine's
// statistics (the desktop's --stats): every hook is optional.
class PaceObserver {
public:
    virtual ~PaceObserver() = default;
    // How late the wall was as virtual time passed a wait's deadline (an
    // idle poll's oversleep to the boundary is not counted).
    virtual void lag(std::uint64_t) {}
    // A lag beyond the limit was dropped.
    virtual void lag_dropped(std::uint64_t) {}
    // Virtual time was paced to the first moment of `frame`, at wall_us.
    virtual void tick(std::int64_t /*frame*/, std::uint64_t /*wall_us*/) {}
    // A loop that only polled input skipped ahead: every frame up to
    // through_frame began on the way, the last at wall_us.
    virtual void passed(std::int64_t /*through_frame*/, std::uint64_t /*wall_us*/) {}
};

// The virtual clock run paced: a wait moves virtual time to its deadline
// once the wall has reached it; an empty poll moves it by the quantum, and
// when that is still ahead of the wall it sleeps on to the frame boundary
// (or the next input): the polls of the rest of the frame then follow at
// once, each a quantum later in virtual time, and the host wakes once a
// frame, not once a quantum. While the host holds still the pacer is frozen.
class PacedClock {
public:
    static constexpr std::uint64_t hold_still_check_us = 1000000;  // a host's sleep wakes early on a change anyway

    explicit PacedClock(PacingHost& host, std::uint64_t lag_drop_us = Pacer::default_lag_drop_us)
        : host_(host), pacer_(lag_drop_us) {
        pacer_.start(host.wall_us(), 0);
    }

    std::uint64_t now_us() const { return clock_.now_us(); }
    const Pacer& pacer() const { return pacer_; }
    void set_observer(PaceObserver* observer) { observer_ = observer; }

    // The current virtual moment is due now (the wall's time since, spent
    // bringing a window up, is not the game's).
    void restart() { pacer_.start(host_.wall_us(), clock_.now_us()); }
    // Held still from wall_us on (nothing when already so); a thaw shifts the
    // pacer by the time spent still. The host's holds_still also freezes.
    void freeze(std::uint64_t wall_us) { pacer_.freeze(wall_us); }
    void thaw(std::uint64_t wall_us) { pacer_.thaw(wall_us); }
    // A recording watched faster or slower: from the current moment on.
    void set_speed(double speed) { pacer_.set_speed(host_.wall_us(), clock_.now_us(), speed); }
    // Virtual time moved to target_us at once, no wall time waited for (a
    // recording run unseen to a moment).
    void run_unpaced_to(std::uint64_t target_us) { clock_.wait_until(target_us); }
    void idle_unpaced(std::uint64_t frame_boundary_us, std::uint64_t quantum_us) {
        clock_.idle(frame_boundary_us, quantum_us);
    }
    // Back to virtual time 0, due now (a recording run again from its start).
    void reset() {
        clock_ = VirtualClock{};
        pacer_.start(host_.wall_us(), 0);
    }

    void wait_until(std::uint64_t deadline_us) { pace_to(deadline_us, deadline_us); }
    // An empty poll; `oversleep`: the host may sleep on to the frame
    // boundary (not when input is already queued before it).
    void idle(std::uint64_t frame_boundary_us, std::uint64_t quantum_us = idle_quantum_us, bool oversleep = true) {
        const std::uint64_t target = clock_.idle_target(frame_boundary_us, quantum_us);
        pace_to(target, oversleep ? frame_boundary_us : target);
    }
    // Virtual time moves to target_us once the wall is there; until input
    // arrives, the sleep goes on to sleep_until_us (at least the target).
    // observe_lag false: a skip's lateness is the input's, not the clock's.
    void pace_to(std::uint64_t target_us, std::uint64_t sleep_until_us, bool observe_lag = true);
    // An idle in a loop that only polls input (only_polling()): the host
    // sleeps until next_input answers the moment of the next input, then
    // the clock goes towards it in one step (idle_skip_target, from the
    // frame origin origin_us), so the loop reads it exactly where it would
    // have; virtual time stands still while nothing comes.
    using NextInput = std::function<std::optional<std::uint64_t>()>;
    void idle_until_input(std::uint64_t origin_us, const NextInput& next_input);

    // While the host sleeps towards a virtual moment, that moment. A host's
    // sleep can end a few hundred microseconds past its deadline; input that
    // comes in that time came before the game went on, so it counts as
    // coming at that moment and the wait's own tick sees it.
    std::optional<std::uint64_t> asleep_for_us() const { return asleep_for_us_; }

private:
    // The host's sleep until virtual_us is due (true: input ended it).
    bool sleep_for(std::uint64_t virtual_us);

    PacingHost& host_;
    PaceObserver* observer_ = nullptr;
    VirtualClock clock_;
    Pacer pacer_;
    std::optional<std::uint64_t> asleep_for_us_;
};

// Host input stamped on arrival: the wall time maps onto the virtual
// timeline, and the stamp always lies after every platform call the program
// has already made, so input never arrives in the past of the game.
class InputStamper {
public:
    // A platform call happened at virtual time now_us.
    void platform_call_at(std::uint64_t now_us) {
        if (now_us + 1 > earliest_us_) earliest_us_ = now_us + 1;
    }
    // latest_us: the moment the host was asleep for when the input came
    // (PacedClock::asleep_for_us); it came no later, for the game.
    std::uint64_t stamp(const Pacer& pacer, std::uint64_t wall_us, std::optional<std::uint64_t> latest_us = {}) {
        std::uint64_t v = pacer.virtual_at(wall_us);
        if (latest_us && v > *latest_us) v = *latest_us;
        earliest_us_ = v > earliest_us_ ? v : earliest_us_;
        return earliest_us_;
    }

private:
    std::uint64_t earliest_us_ = 0;
};
