#pragma once
// The test machine: a virtual clock and scripted input. Time moves only when
// the program waits (to the deadline) or polls and finds nothing (by a small
// quantum), so every run is deterministic and far faster than real time.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/live/input_timeline.h"
#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock.h"
#include "platform/script/session_config.h"

// Thrown out of the next platform call once the virtual time limit is passed.
// It is not a quit: main does not catch it, the runner reports it. In a test
// it is a failure that says what happened (what() names the limit and the
// virtual time), not a hang.
struct HeadlessTimeLimit : std::runtime_error {
    HeadlessTimeLimit(std::uint64_t limit_us, std::uint64_t at_us);
    std::uint64_t limit_us = 0;
    std::uint64_t at_us = 0;
};

class HeadlessMachine : public Machine {
public:
    explicit HeadlessMachine(SessionConfig config = {});

    // --- scripting: everything happens at the cursor's time, in order ---------
    InputSchedule& schedule() { return schedule_; }
    InputTimeline& timeline() { return timeline_; }
    std::uint64_t cursor_us() const { return schedule_.cursor_us(); }
    void wait_frames(std::int64_t frames) { schedule_.wait_frames(frames); }  // cursor += frames / 60 s
    void wait_us(std::uint64_t us) { schedule_.wait_us(us); }
    void key(std::uint8_t code) { schedule_.key(code); }                      // an ordinary key
    void extended(std::uint8_t scan_code) { schedule_.extended(scan_code); }  // 0 then the scan code
    void move(int x, int y) { schedule_.move(x, y); }                         // host pointer, in screen pixels
    void press(std::uint16_t buttons = 1) { schedule_.press(buttons); }
    void release() { schedule_.release(); }
    void click(int x, int y) { schedule_.click(x, y); }  // move, press, 2 frames, release
    // Run an action at the cursor's time (shots, state dumps, checks).
    void call(std::function<void()> action) { schedule_.call(std::move(action)); }
    // Close the window at the cursor's time: the next platform call quits.
    void close() { schedule_.close(); }

    // --- what the program did ----------------------------------------------------
    int presents() const { return presents_; }
    // Virtual time of every present, in order.
    const std::vector<std::uint64_t>& present_times() const { return present_times_; }
    bool display_open() const { return display_open_; }
    const std::vector<std::pair<int, int>>& warps() const { return warps_; }
    // Times the program polled on and on without waiting, so that the clock
    // had to be moved on for it (a poll loop that never reports "nothing new").
    int stalls() const { return stalls_; }
    // Times a poll loop let the machine idle.
    int idles() const { return idles_; }
    // Scheduled events the program never reached (it ended first), the final
    // close not counted.
    std::size_t undelivered() const { return timeline_.undelivered(); }

    // --- Machine -------------------------------------------------------------------
    Adapter detect_adapter() override { return config_.adapter; }
    int mouse_button_count() override { return config_.mouse_buttons; }
    void open_display() override { display_open_ = true; }
    void close_display() override { display_open_ = false; }
    void present(const FrameView& frame) override;
    void pump(InputSink& sink) override;
    void warp_pointer(int x, int y) override;
    void set_tone(std::uint64_t, double) override {}
    std::uint64_t now_us() override { return clock_.now_us(); }
    void wait_until(std::uint64_t deadline_us) override;
    void idle(std::uint64_t frame_boundary_us) override;
    std::uint32_t wall_seconds() override;
    std::uint32_t heap_bytes() override { return config_.heap_bytes; }

private:
    SessionConfig config_;
    VirtualClock clock_;
    InputTimeline timeline_;
    InputSchedule schedule_{timeline_};
    bool quitting_ = false;
    bool display_open_ = false;
    int presents_ = 0;
    std::vector<std::uint64_t> present_times_;
    int stalls_ = 0;
    int idles_ = 0;
    std::uint64_t last_pump_us_ = 0;
    std::uint32_t pumps_at_same_time_ = 0;
    std::vector<std::pair<int, int>> warps_;
};
