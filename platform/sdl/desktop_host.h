#pragma once
// The desktop machine's parts, shared by its three sources:
// desktop_machine.cpp (set-up, the Machine calls, the sleep in the event
// queue, the end of a run), desktop_events.cpp (SDL's events as the
// session's input and the window's presence) and desktop_window_keys.cpp
// (the keys of the machine the game never sees, the lasting settings, a
// recording watched or dropped on the window).

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/live/dev_log.h"
#include "platform/live/live_session.h"
#include "platform/pc/machine.h"
#include "platform/script/script_recorder.h"
#include "platform/script/script_schedule.h"
#include "platform/script/session_config.h"
#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/desktop_options.h"
#include "platform/sdl/desktop_settings.h"
#include "platform/sdl/desktop_window.h"
#include "platform/sdl/display_wait.h"
#include "platform/sdl/dos_keys.h"
#include "platform/sdl/gamepad_input.h"
#include "platform/sdl/run_log.h"
#include "platform/sdl/speaker_output.h"

// The desktop is a host of the shared live session (platform/live/
// live_session.h), which runs the PC's virtual clock paced against the wall,
// stamps input, replays, records and freezes: the desktop sleeps blocked in
// SDL's event queue, reads its events, shows frames and sounds the speaker.
class DesktopMachine final : public Machine, private LiveHost, private LiveObserver {
public:
    DesktopMachine(const DesktopOptions& options, std::string& error);
    ~DesktopMachine() override;
    bool ready() const { return ready_; }
    std::vector<DamagedTable> replay_damage() const {
        return replay_script_ ? replay_script_->setup().damage : std::vector<DamagedTable>{};
    }

    Adapter detect_adapter() override;
    int mouse_button_count() override { return replaying_ ? replay_config_.mouse_buttons : 3; }
    std::uint32_t heap_bytes() override { return replaying_ ? replay_config_.heap_bytes : Machine::heap_bytes(); }
    void open_display() override;
    void close_display() override { window_.close(); }
    void present(const FrameView& frame) override;
    void pump(InputSink& sink) override;
    void warp_pointer(int x, int y) override;
    void set_tone(std::uint64_t at_us, double hz) override;
    std::uint64_t now_us() override { return session_.now_us(); }
    void wait_until(std::uint64_t deadline_us) override;
    void idle(std::uint64_t frame_boundary_us) override;
    std::uint32_t wall_seconds() override;

private:
    // LiveHost: the desktop's clock, its sleep in the event queue, its
    // events (and the pad's repeats), the speaker through a freeze.
    std::uint64_t wall_us() override { return desktop_clock_us(); }
    bool sleep_until(std::uint64_t wall_deadline_us) override;
    void take_events() override;
    void frozen_changed(bool frozen, std::uint64_t wall_us) override;
    void back_in_sight() override;
    void replay_restarted() override;
    bool replay_from_start(InputTimeline& input) override;
    // LiveObserver: the run's statistics and input trace.
    void lag(std::uint64_t us) override { log_.lag(us); }
    void lag_dropped(std::uint64_t us) override { log_.dropped(us); }
    void tick(std::int64_t frame, std::uint64_t wall_us) override { log_.tick(frame, wall_us); }
    void passed(std::int64_t through_frame, std::uint64_t wall_us) override { log_.passed(through_frame, wall_us); }
    void delivered(const TimedInput& e, bool kept, const InputSink& sink, std::uint64_t wall_us) override;
    void presented(std::uint64_t frame_wall_us, std::uint64_t wall_us) override {
        log_.presented(frame_wall_us, wall_us);
    }

    void open_speaker();
    static std::uint64_t thread_cpu_us();
    void handle(const SDL_Event& e);
    void handle_window_event(const SDL_WindowEvent& e);
    void queue_key(DosKey k);
    bool gamepad_event(const SDL_Event& e);
    void gamepad_repeats();
    void pad_keys();
    void pointer_moved(int window_x, int window_y);
    void move_host_pointer();
    void buttons_changed(std::uint16_t buttons);

    // desktop_window_keys.cpp
    void choose_settings();
    bool window_key(const SDL_Keysym& k, bool repeat);
    bool replay_key(const SDL_Keysym& k, bool repeat);
    void change_volume(int step);
    void window_resized();
    void save_window_size();
    void dropped_file(const char* path);
    void show_replay_title();

    DesktopOptions options_;
    DesktopSettings settings_;
    int volume_ = 100;
    std::uint64_t resize_settles_at_us_ = 0;  // a resize to save once the player lets go (0: none)
    bool window_size_changed_ = false;        // the player has resized the window in this run
    std::string title_;                       // a replay's title, as last set
    std::uint64_t title_wall_us_ = 0;
    static constexpr std::uint64_t replay_title_every_us = 200000;
    DesktopWindow window_;
    DisplayWait display_wait_;
    SpeakerOutput speaker_;
    GamepadInput gamepads_;
    std::vector<DosKey> pad_keys_;
    RunLog log_;
    DevLog dev_log_;
    ScriptRecorder recorder_;
    // A replay's script, read as the clock comes to it: it outlives the
    // session whose replay timeline it feeds.
    std::unique_ptr<ScriptStream> replay_script_;
    LiveSession session_;
    bool ready_ = false;
    bool speaker_asked_ = false;
    bool video_ = false;
    bool redraw_ = false;
    bool swallow_text_ = false;  // the key just pressed was delivered as a code already
    std::uint16_t buttons_ = 0;
    // Where the game last put its pointer, for the host pointer to follow
    // once the picture is up (has_pending_warp_: not followed yet).
    bool has_pending_warp_ = false;
    int pending_warp_x_ = 0, pending_warp_y_ = 0;

    // The PC's time of day.
    std::uint64_t wall_start_us_ = 0;  // the time of day at virtual time 0, microseconds since 1970
    bool recording_started_ = false;
    static std::uint64_t epoch_us() {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }
    std::uint64_t last_event_poll_us_ = 0;
    double tone_hz_ = 0;  // what the speaker sounds, kept for a thaw

    // A replay: the recording's set-up (its input is the session's).
    bool replaying_ = false;
    SessionConfig replay_config_;
};
