#pragma once
// The browser machine: the emulated PC in a page. The picture goes to a
// canvas, keys and the pointer come from the page's event queue, the speaker
// goes to an AudioWorklet. It is a host of the shared live session
// (platform/live/live_session.h): the PC's virtual clock paced against
// performance.now(), sleeping through ASYNCIFY, host input stamped on
// arrival and delivered at the first platform call at or after its moment,
// as on the desktop. With a script (the page's ?script=) the input is the
// script's, scheduled exactly as the headless runner and the desktop's
// --replay schedule it and replayed by the session, and the script's shots
// and state dumps are handed to the page for the tests.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/live/live_session.h"
#include "platform/live/pad_keys.h"
#include "platform/pc/machine.h"
#include "platform/script/script.h"
#include "platform/script/script_schedule.h"
#include "platform/script/session_config.h"

struct WebSetup {
    // Scripted input in place of the player's: a checked script, read as the
    // clock comes to it (it outlives the machine).
    ScriptStream* script = nullptr;
    std::optional<std::uint32_t> seed;  // what time_seconds answers, for the whole run
    // JSON members of the layers above platform/, for the script's state dumps.
    std::function<std::string()> state_members;
};

class WebMachine final : public Machine, private LiveHost {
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
    std::uint64_t now_us() override { return session_.now_us(); }
    void wait_until(std::uint64_t deadline_us) override;
    void idle(std::uint64_t frame_boundary_us) override;
    std::uint32_t wall_seconds() override;
    std::uint32_t heap_bytes() override { return config_.heap_bytes; }

private:
    // LiveHost: the page's clock, its sleep, its input queue, and whether it is hidden.
    std::uint64_t wall_us() override;
    bool sleep_until(std::uint64_t wall_us) override;
    void take_events() override;
    void look_at_presence(WindowPresence& presence) override;
    void back_in_sight() override;
    void frozen_changed(bool frozen, std::uint64_t wall_us) override;
    void replay_restarted() override { silence(); }
    bool replay_from_start(InputTimeline& input) override;

    void silence();
    void take_dropped_recording();
    void show_replay_title();

    void take_pad(int pad, const int* fields, std::uint64_t arrived_wall_us);
    void queue_pad_keys();
    void schedule(ScriptStream& script);
    void report_clock();

    SessionConfig config_;
    std::optional<std::uint32_t> seed_;
    std::function<std::string()> state_members_;
    LiveSession session_;
    std::uint64_t wall_start_us_ = 0;  // the time of day at virtual time 0, microseconds since 1970
    bool scripted_ = false;            // the script's input replaces the player's
    // The page's pads, polled each frame, as keys on the same timeline (the
    // desktop's mapping, platform/live/pad_keys.h).
    PadKeys pads_;
    std::vector<PadKeyPress> pad_keys_;
    std::int64_t frames_waited_ = 0;
    std::int64_t last_frame_waited_ = -1;
    std::vector<std::uint32_t> picture_;  // the picture last handed to the page, the arrow in it
    bool whole_next_ = true;              // the next present hands the whole picture over
    std::string title_;
    double title_wall_ms_ = -1;
    static constexpr double replay_title_every_ms = 200;
    // The script or recording playing, read again from its start for a jump
    // back; a dropped recording's stream is the machine's own (its bytes
    // stay in the page).
    ScriptStream* stream_ = nullptr;
    ScriptOutputs outputs_;
    std::unique_ptr<ScriptStream> dropped_stream_;
};
