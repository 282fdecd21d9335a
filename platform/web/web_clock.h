#pragma once
// The browser machine's clock: the PC's time is virtual and moves only as
// the program waits (to the deadline) or idles (by a quantum, never past the
// frame boundary), exactly as on the headless machine; this class paces it.
// Before virtual time passes a moment it waits until the wall clock has
// reached it. A lag of more than a quarter second (a stalled tab, a
// debugger) is dropped rather than raced through, and while the page is
// hidden time stands still, so the game resumes where it was.

#include <cstdint>

// What the clock needs of the page: its wall clock and a sleep that yields
// to the browser.
class PacingHost {
public:
    enum class Woken { timeout, input, visibility };
    virtual ~PacingHost() = default;
    virtual double wall_ms() = 0;
    // Sleeps about `ms` (whole milliseconds); wakes early when host input
    // arrives or the page is hidden or shown.
    virtual Woken sleep_ms(int ms) = 0;
    virtual bool page_hidden() = 0;
};

class WebClock {
public:
    static constexpr double longest_lag_ms = 250;

    explicit WebClock(PacingHost& host, std::uint64_t idle_quantum_us = 1000);

    std::uint64_t now_us() const { return now_us_; }

    // A wait: virtual time moves to the deadline once the wall clock has
    // reached it. With `wake_on_input`, host input ends the wait early, at
    // the virtual moment it arrived.
    void wait_until(std::uint64_t deadline_us, bool wake_on_input);
    // An empty poll: moves on by the idle quantum, never past the boundary.
    void idle(std::uint64_t frame_boundary_us, bool wake_on_input);

    // The virtual moment that belongs to a wall-clock time, for stamping input.
    std::uint64_t virtual_at(double wall_ms) const;

private:
    void hold_while_hidden();
    // Virtual time moves to `until_us` once the wall clock is there; if it
    // must sleep, it sleeps to `sleep_until_us` (at least `until_us`).
    void pace(std::uint64_t until_us, std::uint64_t sleep_until_us, bool wake_on_input);

    PacingHost& host_;
    std::uint64_t idle_quantum_us_;
    std::uint64_t now_us_ = 0;
    double offset_ms_ = 0;  // wall_ms = now_us / 1000 + offset_ms_ when on time
};
