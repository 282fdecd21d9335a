#pragma once
// The browser machine: the emulated PC in a page. The picture goes to a
// canvas, keys and the pointer come from the page's event queue, the speaker
// goes to an AudioWorklet, and time is the paced virtual clock of
// web_clock.h. With a script (the page's ?script=) the input is the
// script's, scheduled exactly as the headless runner schedules it, and the
// script's shots and state dumps are handed to the page for the tests.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/headless/script.h"
#include "platform/machine.h"
#include "platform/web/page_bindings.h"
#include "platform/web/web_clock.h"

struct WebSetup {
    std::optional<Script> script;        // scripted input in place of the player's
    std::optional<std::uint32_t> seed;   // what time_seconds answers, for the whole run
    // JSON members of the layers above platform/, for the script's state dumps.
    std::function<std::string()> state_members;
};

class WebMachine final : public Machine, private PacingHost {
public:
    explicit WebMachine(WebSetup setup);

    Adapter detect_adapter() override { return config_.adapter; }
    int mouse_button_count() override { return config_.mouse_buttons; }
    void open_display() override {}
    void close_display() override {}
    void present(const FrameView& frame) override;
    void pump(InputSink& sink) override;
    void warp_pointer(int, int) override {}  // a page cannot move the host's pointer
    void set_tone(std::uint64_t at_us, double hz) override;
    std::uint64_t now_us() override { return clock_.now_us(); }
    void wait_until(std::uint64_t deadline_us) override;
    void idle(std::uint64_t frame_boundary_us) override;
    std::uint32_t wall_seconds() override;
    std::uint32_t heap_bytes() override { return config_.heap_bytes; }

private:
    struct HostEvent {
        std::uint64_t at_us = 0;
        PageEvent kind = PageEvent::key;
        int a = 0;
        int b = 0;
    };
    // PacingHost
    double wall_ms() override;
    Woken sleep_ms(int ms) override;
    bool page_hidden() override;

    void take_page_events();
    std::uint64_t due_us(const HostEvent& e) const;
    std::uint64_t next_due_us() const;
    void deliver(const HostEvent& e, InputSink& sink);
    void schedule_script(const Script& script);
    void report_clock();

    HeadlessConfig config_;
    std::optional<std::uint32_t> seed_;
    std::function<std::string()> state_members_;
    WebClock clock_;
    // The script's input and hooks, delivered by a headless machine whose
    // clock follows ours.
    std::unique_ptr<HeadlessMachine> scripted_;
    std::deque<HostEvent> pending_;
    std::uint64_t pressed_at_us_ = 0;
    std::uint16_t buttons_ = 0;
    std::int64_t frames_waited_ = 0;
    std::int64_t last_frame_waited_ = -1;
    std::vector<std::uint32_t> picture_;
};
