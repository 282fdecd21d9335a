#include "platform/sdl/desktop_machine.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/live/dev_log.h"
#include "platform/pc/emulated_pc.h"
#include "platform/script/script.h"
#include "platform/script/script_recorder.h"
#include "platform/script/script_schedule.h"
#include "platform/live/input_timeline.h"
#include "platform/live/pacing.h"
#include "platform/live/replay_control.h"
#include "platform/pc/virtual_clock.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/desktop_settings.h"
#include "platform/sdl/desktop_window.h"
#include "platform/sdl/host_folders.h"
#include "platform/sdl/picture_key.h"
#include "platform/sdl/dos_keys.h"
#include "platform/sdl/hangup.h"
#include "platform/sdl/gamepad_input.h"
#include "platform/sdl/host_key_repeat.h"
#include "platform/sdl/run_log.h"
#include "platform/sdl/speaker_output.h"
#include "platform/sdl/x11_errors.h"
#include "platform/sdl/x11_window.h"

namespace {

// The desktop runs the PC's virtual clock paced against the wall: before
// virtual time passes a moment, it waits (blocked in the event queue) until
// the wall clock has reached it. Host input is stamped on arrival and reaches
// the PC at the first platform call at or after its moment, as scripted input
// does on the headless machine, so a session replays exactly from its input.
class DesktopMachine final : public Machine {
public:
    DesktopMachine(const DesktopOptions& options, std::string& error)
        : options_(options), log_(options.trace_input_path, options.stats_path) {
        if (!options.record_path.empty() && !recorder_.open(options.record_path)) {
            error = "veklija: cannot create the recording " + options.record_path + ": " + std::strerror(errno);
            return;
        }
        if (!options.dev_log_path.empty()) {
            if (!dev_log_.open(options.dev_log_path)) {
                error = "veklija: cannot create the developer log " + options.dev_log_path + ": " + std::strerror(errno);
                return;
            }
            set_pc_trace(&dev_log_);
        }
        if (!options.replay_path.empty() && !load_replay(options.replay_path, error)) return;
        wall_start_us_ = replaying_ ? replay_config_.wall_start_us : epoch_us();
        if (replaying_ && !replay_config_.wall_clock_runs) wall_start_us_ = std::uint64_t{replay_config_.wall_seconds} * 1000000u;
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");  // sharp on scaled Windows desktops too
        // The events subsystem also turns SIGINT and SIGTERM into a quit
        // event, which wakes any wait at once.
        SDL_Init(SDL_INIT_EVENTS);
        quit_on_hangup();
        choose_settings();
        // The sound check has no window to wait for; else the audio device
        // opens once the first picture is up (see open_speaker).
        if (options.sound_check) open_speaker();
        gamepads_.start();
        pacer_.start(desktop_clock_us(), 0);
        ready_ = true;
    }
    // The end of a run: the window goes and the speaker falls silent, then
    // the process ends and the system takes down what is left. SDL_Quit is
    // not called: closing the audio device waits for the sound server to
    // play out its buffer (over a second with PulseAudio), and letting go of
    // the X connections hands any error still on its way (a wake-up SDL sent
    // to the window just destroyed) to whichever handler SDL leaves in place,
    // where Xlib's own would end the process with 1.
    ~DesktopMachine() override {
        if (!recording_started_) recorder_.setup(wall_start_us_, mouse_button_count(), Adapter::vga);
        recorder_.finish(clock_.now_us());
        recorder_.close();
        if (pc_trace() == &dev_log_) set_pc_trace(nullptr);
        dev_log_.close();
        if (!ready_) return;
        if (resize_settles_at_us_ != 0) save_window_size();
        gamepads_.stop();
        window_.close();
        speaker_.leave_to_process_exit();
        const SpeakerOutput::Latency latency = speaker_.latency();
        log_.speaker(latency.changes, latency.mean_ms, latency.max_ms);
        log_.frozen(pacer_.frozen_total_us());
        log_.finish(desktop_clock_us());
    }
    bool ready() const { return ready_; }

    Adapter detect_adapter() override;
    int mouse_button_count() override { return replaying_ ? replay_config_.mouse_buttons : 3; }
    void open_display() override;
    void close_display() override { window_.close(); }
    void present(const FrameView& frame) override;
    void pump(InputSink& sink) override;
    void warp_pointer(int x, int y) override;
    void set_tone(std::uint64_t at_us, double hz) override;
    std::uint64_t now_us() override { return clock_.now_us(); }
    void wait_until(std::uint64_t deadline_us) override;
    void idle(std::uint64_t frame_boundary_us) override;
    std::uint32_t wall_seconds() override;

private:
    bool load_replay(const std::string& path, std::string& error);
    void choose_settings();
    bool window_key(const SDL_Keysym& k, bool repeat);
    void change_volume(int step);
    void window_resized();
    void save_window_size();
    bool replay_key(const SDL_Keysym& k, bool repeat);
    void restart_replay();
    void back_in_sight();
    void show_replay_title();
    void dropped_file(const char* path);
    void open_speaker();
    void pace_to(std::uint64_t target_us, std::uint64_t idle_until_us);
    bool block(std::uint64_t wall_deadline_us);
    void poll_events();
    void handle(const SDL_Event& e);
    void handle_window_event(const SDL_WindowEvent& e);
    void queue(TimedInput e);
    void queue_key(DosKey k);
    bool gamepad_event(const SDL_Event& e);
    void gamepad_repeats();
    void pad_keys();
    void queue_close();
    void delivered(const TimedInput& e, bool kept, InputSink& sink);
    void pointer_moved(int window_x, int window_y);
    void buttons_changed(std::uint16_t buttons);
    void update_freeze();

    DesktopOptions options_;
    DesktopSettings settings_;
    int volume_ = 100;
    std::uint64_t resize_settles_at_us_ = 0;  // a resize to save once the player lets go (0: none)
    DesktopWindow window_;
    SpeakerOutput speaker_;
    GamepadInput gamepads_;
    std::vector<DosKey> pad_keys_;
    RunLog log_;
    DevLog dev_log_;
    ScriptRecorder recorder_;
    bool ready_ = false;
    bool speaker_asked_ = false;
    bool video_ = false;
    bool quitting_ = false;
    bool close_queued_ = false;
    bool redraw_ = false;
    bool swallow_text_ = false;  // the key just pressed was delivered as a code already
    bool window_size_changed_ = false;  // the player has resized the window in this run
    std::uint16_t buttons_ = 0;

    // The clock.
    VirtualClock clock_;
    Pacer pacer_;
    InputStamper stamper_;
    std::uint64_t wall_start_us_ = 0;  // the time of day at virtual time 0, microseconds since 1970
    bool recording_started_ = false;
    static std::uint64_t epoch_us() {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    }
    std::uint64_t last_event_poll_us_ = 0;
    double tone_hz_ = 0;  // what the speaker sounds, kept for a thaw
    WindowPresence presence_;

    // Input: the player's, stamped on arrival; in a replay, the recording's
    // (the player's own input then only closes the window).
    InputTimeline live_;
    bool replaying_ = false;
    SessionConfig replay_config_;
    Script replay_script_;
    InputTimeline replay_;
    // Watching it: the player's keys, a run again from the start to come,
    // whether the picture is being shown (not while running unseen to a
    // moment), the title as last set.
    ReplayControl replay_control_;
    bool restart_pending_ = false;
    bool in_sight_ = true;
    std::string title_;
    std::uint64_t title_wall_us_ = 0;
};

namespace {
// Beside the original's line on standard output, which speaks of VGA, say
// in today's terms what is missing.
Adapter no_display() {
    std::fprintf(stderr, "veklija: no X11 or Wayland display (DISPLAY and WAYLAND_DISPLAY are unset or unreachable)\n");
    return Adapter::none;
}
}  // namespace

bool DesktopMachine::load_replay(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "veklija: cannot read the recording " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const ParsedScript parsed = parse_script(text.str());
    if (!parsed.errors.empty()) {
        for (const ScriptError& e : parsed.errors)
            error += path + ":" + std::to_string(e.line) + ": " + e.message + "\n";
        error.pop_back();
        return false;
    }
    replay_config_ = parsed.script.config;
    replay_script_ = parsed.script;
    replay_ = InputTimeline{};
    InputSchedule schedule(replay_);
    schedule_script(replay_script_, schedule, {});
    replay_control_.start(replay_.last_time_us());
    replaying_ = true;
    return true;
}

// The player's keys while a recording plays: answers true when it was one.
bool DesktopMachine::replay_key(const SDL_Keysym& k, bool repeat) {
    using Key = ReplayControl::Key;
    std::optional<Key> key;
    switch (k.sym) {
    case SDLK_SPACE: key = Key::pause; break;
    case SDLK_PLUS:
    case SDLK_EQUALS:  // + without its Shift
    case SDLK_KP_PLUS: key = Key::faster; break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: key = Key::slower; break;
    case SDLK_RIGHT: key = Key::forward; break;
    case SDLK_LEFT: key = Key::back; break;
    case SDLK_HOME: key = Key::restart; break;
    default: return false;
    }
    if (repeat && (*key == Key::pause || *key == Key::restart)) return true;
    const ReplayControl::Action a = replay_control_.press(*key, clock_.now_us());
    if (a.speed_changed) pacer_.set_speed(desktop_clock_us(), clock_.now_us(), replay_control_.speed());
    if (a.pause_changed) update_freeze();
    if (a.restart) restart_pending_ = true;
    if (a.unseen_to_us != 0 && in_sight_) {
        in_sight_ = false;
        speaker_.set_tone(desktop_clock_us(), 0);
    }
    title_wall_us_ = 0;  // at once
    return true;
}

// Back to the recording's start: the clock, the input and the pacing as at
// the first boot; main boots the PC again and runs the program anew.
void DesktopMachine::restart_replay() {
    restart_pending_ = false;
    if (close_queued_) return;  // leaving anyway
    clock_ = VirtualClock{};
    stamper_ = InputStamper{};
    live_ = InputTimeline{};
    replay_ = InputTimeline{};
    InputSchedule schedule(replay_);
    schedule_script(replay_script_, schedule, {});
    tone_hz_ = 0;
    speaker_.set_tone(desktop_clock_us(), 0);
    pacer_.start(desktop_clock_us(), 0);
    throw RestartRequested{};
}

// The run unseen has reached its moment: pacing goes on from here and the
// picture and the tone are what the program has now.
void DesktopMachine::back_in_sight() {
    in_sight_ = true;
    pacer_.start(desktop_clock_us(), clock_.now_us());
    EmulatedPc& p = pc();
    if (p.graphics_mode) {
        FrameView frame;
        frame.pixels = p.video.pixels.data();
        frame.palette = &p.video.palette;
        frame.pointer_x = p.mouse.x();
        frame.pointer_y = p.mouse.y();
        frame.pointer_visible = p.mouse.pointer_visible();
        window_.show(frame);
    }
    if (tone_hz_ > 0 && !pacer_.frozen()) speaker_.set_tone(desktop_clock_us(), tone_hz_);
    title_wall_us_ = 0;
}

// Where the recording is, its length and the speed, in the title; a few
// times a second at most.
void DesktopMachine::show_replay_title() {
    if (!replaying_ || !window_.is_open()) return;
    const std::uint64_t wall = desktop_clock_us();
    if (title_wall_us_ != 0 && wall - title_wall_us_ < 200000) return;
    title_wall_us_ = wall;
    const std::string title = replay_control_.title(clock_.now_us());
    if (title == title_) return;
    title_ = title;
    window_.set_title(title);
}

// A recording dropped on the window plays from its start.
void DesktopMachine::dropped_file(const char* path) {
    if (!options_.record_path.empty()) {
        std::fprintf(stderr, "veklija: %s is not played: this session is being recorded\n", path);
        return;
    }
    std::string error;
    const bool was_replaying = replaying_;
    const SessionConfig config = replay_config_;
    if (!load_replay(path, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        replaying_ = was_replaying;
        replay_config_ = config;
        return;
    }
    std::fprintf(stderr, "veklija: playing %s\n", path);
    wall_start_us_ = replay_config_.wall_clock_runs ? replay_config_.wall_start_us
                                                    : std::uint64_t{replay_config_.wall_seconds} * 1000000u;
    buttons_ = 0;
    restart_pending_ = true;
}

// The lasting settings, with what the command line gave winning for this run.
void DesktopMachine::choose_settings() {
    if (!options_.no_config && !options_.sound_check)
        settings_.load(options_.config_path.empty() ? settings_file_path() : options_.config_path);
    const PlayerSettings& kept = settings_.settings();
    WindowChoices choices;
    choices.scale = options_.scale;
    if (!options_.given.window_size) {
        choices.width = kept.window_width;
        choices.height = kept.window_height;
    }
    choices.fullscreen = options_.fullscreen.value_or(kept.fullscreen);
    choices.scaling = options_.scaling;
    if (!options_.given.scaling)
        choices.scaling = kept.scaling == SettingsScaling::sharp     ? Scaling::sharp
                          : kept.scaling == SettingsScaling::integer ? Scaling::integer
                                                                     : Scaling::automatic;
    volume_ = options_.given.volume ? options_.volume : kept.volume;
    window_.choose(choices);
}

// The keys of the machine, which the game never sees: answers true when it
// was one.
bool DesktopMachine::window_key(const SDL_Keysym& k, bool repeat) {
    const bool alt = (k.mod & KMOD_ALT) != 0, ctrl = (k.mod & KMOD_CTRL) != 0;
    if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && alt) {
        if (!repeat) {
            window_.toggle_fullscreen();
            const bool fullscreen = window_.is_fullscreen();
            settings_.change([fullscreen](PlayerSettings& s) { s.fullscreen = fullscreen; });
        }
        return true;
    }
    if (ctrl && (k.sym == SDLK_UP || k.sym == SDLK_DOWN)) {
        change_volume(k.sym == SDLK_UP ? 10 : -10);
        return true;
    }
    if (k.sym == SDLK_F12) {
        if (!repeat) save_picture(pc().video);
        return true;
    }
    return replaying_ && !alt && !ctrl && replay_key(k, repeat);
}

void DesktopMachine::change_volume(int step) {
    volume_ = std::clamp(volume_ + step, 0, 100);
    speaker_.set_volume(volume_);
    std::fprintf(stderr, "veklija: volume %d%%\n", volume_);
    settings_.change([this](PlayerSettings& s) { s.volume = volume_; });
}

// A window resized by the player (or its window manager) is kept on its
// display and its size saved, once the resizing has settled: a drag gives
// many sizes, only the last one counts.
void DesktopMachine::window_resized() {
    if (!window_.is_open() || window_.is_fullscreen()) return;
    resize_settles_at_us_ = desktop_clock_us() + 400000;
}

void DesktopMachine::save_window_size() {
    resize_settles_at_us_ = 0;
    if (!window_.is_open() || window_.is_fullscreen()) return;
    SDL_Window* w = SDL_GetWindowFromID(window_.id());
    if (w == nullptr || (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0) return;
    int asked_w = 0, asked_h = 0, width = 0, height = 0;
    window_.windowed_size(asked_w, asked_h);
    window_.keep_on_display(width, height);
    // The size the window was opened or put back at is none the player chose.
    if (width == asked_w && height == asked_h && !window_size_changed_) return;
    window_size_changed_ = true;
    settings_.change([width, height](PlayerSettings& s) {
        s.window_width = width;
        s.window_height = height;
    });
}

Adapter DesktopMachine::detect_adapter() {
    if (!video_) {
        tolerate_x_errors();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no_display();
        // Only a real display counts: no quiet fallback to drawing nowhere,
        // unless the user asked for exactly that.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
        const bool nowhere = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                             std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
        if ((nowhere && !asked) || SDL_GetNumVideoDisplays() < 1) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return no_display();
        }
        if (driver != nullptr && std::strcmp(driver, "x11") == 0) tolerate_x_errors();
        video_ = true;
    }
    return Adapter::vga;
}

void DesktopMachine::open_display() {
    // Detection found a display, so a window that will not open is a failed
    // start, not a normal end: say so and leave with 1, as start-up failures do.
    if ((!video_ && detect_adapter() == Adapter::none) || !window_.open()) {
        std::fflush(stdout);
        SDL_Quit();
        std::exit(1);
    }
    log_.renderer(window_.renderer_name());
    // Bringing the window up took the wall's time, not the game's; the PC's
    // time of day runs on from here.
    pacer_.start(desktop_clock_us(), clock_.now_us());
    if (!replaying_) wall_start_us_ = epoch_us() - clock_.now_us();
    if (!recording_started_) {
        recording_started_ = true;
        recorder_.setup(wall_start_us_, mouse_button_count(), Adapter::vga);
    }
    gamepads_.set_repeat(host_key_repeat(SDL_GetWindowFromID(window_.id())));
}

void DesktopMachine::present(const FrameView& frame) {
    // The PC calls this as the game is about to wait after drawing, so the
    // upload and the scaling cost waiting time, not the game's.
    if (frame.pixels == nullptr || frame.palette == nullptr || !in_sight_) return;
    window_.show(frame);
    const std::uint64_t frame_start = frame_start_us(frame_at(clock_.now_us()));
    log_.presented(pacer_.wall_for(frame_start), desktop_clock_us());
    open_speaker();
}

// Finding a sound device can take a tenth of a second (a sound server that
// is not running, then ALSA's own search), so the first picture goes up
// first; the title screen is silent, and the clock catches up unseen.
void DesktopMachine::open_speaker() {
    if (speaker_asked_) return;
    speaker_asked_ = true;
    if (!options_.no_sound) speaker_.open(volume_);
}

void DesktopMachine::set_tone(std::uint64_t at_us, double hz) {
    // Stamped in virtual time: the note lasts what the game asked, however
    // late the process wakes. A frozen game's speaker is silent until it thaws.
    tone_hz_ = hz;
    open_speaker();
    if (!pacer_.frozen() && in_sight_) speaker_.set_tone(pacer_.wall_for(at_us), hz);
}

std::uint32_t DesktopMachine::wall_seconds() {
    // The PC's time of day runs with its own clock.
    if (replaying_ && !replay_config_.wall_clock_runs) return replay_config_.wall_seconds;
    return static_cast<std::uint32_t>((wall_start_us_ + clock_.now_us()) / 1000000u);
}

void DesktopMachine::warp_pointer(int x, int y) {
    // Only a pointer that is over our window is ours to move.
    if (!window_.is_open() || !window_.has_mouse_focus()) return;
    int wx = 0, wy = 0;
    window_.to_window(x, y, wx, wy);
    SDL_Window* w = SDL_GetWindowFromID(window_.id());
    if (w != nullptr) SDL_WarpMouseInWindow(w, wx, wy);
}

void DesktopMachine::pump(InputSink& sink) {
    if (quitting_) throw QuitRequested{};
    if (restart_pending_) restart_replay();
    log_.pumped();
    const std::uint64_t now = clock_.now_us();
    stamper_.platform_call_at(now);
    poll_events();
    gamepad_repeats();
    auto on_delivered = [this, &sink](const TimedInput& e, bool kept) { delivered(e, kept, sink); };
    bool close = live_.deliver(now, sink, on_delivered);
    if (!close && replaying_) close = replay_.deliver(now, sink, on_delivered);
    if (close) {
        quitting_ = true;
        throw QuitRequested{};
    }
    recorder_.time_passes(now);
    if (resize_settles_at_us_ != 0 && desktop_clock_us() >= resize_settles_at_us_) save_window_size();
    show_replay_title();
    if (redraw_) {
        redraw_ = false;
        window_.redraw();
    }
}

void DesktopMachine::poll_events() {
    // A poll loop catching up runs many platform calls in a few microseconds;
    // asking the X server each time would only cost CPU.
    const std::uint64_t wall = desktop_clock_us();
    if (wall - last_event_poll_us_ < 500 && last_event_poll_us_ != 0) return;
    last_event_poll_us_ = wall;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
}

void DesktopMachine::wait_until(std::uint64_t deadline_us) { pace_to(deadline_us, deadline_us); }

void DesktopMachine::idle(std::uint64_t frame_boundary_us) {
    // An empty poll moves the clock by the quantum. Nothing the player could
    // see or hear happens until input arrives or the frame ends, so the
    // machine sleeps until then and the loop's remaining quanta run without
    // waiting: one wake-up a frame, not one a millisecond.
    pace_to(clock_.idle_target(frame_boundary_us), frame_boundary_us);
}

void DesktopMachine::pace_to(std::uint64_t target_us, std::uint64_t idle_until_us) {
    bool oversleep = idle_until_us > target_us;
    for (;;) {
        // A recording to be run again from its start (a key handled while
        // this waited) is, at once; one run unseen to a moment takes no wall
        // time at all.
        if (restart_pending_) restart_replay();
        if (replaying_ && replay_control_.unseen(target_us)) {
            clock_.wait_until(target_us);
            return;
        }
        if (!in_sight_) back_in_sight();
        const std::uint64_t wall = desktop_clock_us();
        if (pacer_.frozen()) {
            if (redraw_) {
                redraw_ = false;
                window_.redraw();
            }
            show_replay_title();
            block(wall + 250000);
            continue;
        }
        if (const std::uint64_t dropped = pacer_.drop_long_lag(wall, target_us)) log_.dropped(dropped);
        const std::uint64_t due = pacer_.wall_for(target_us);
        if (wall >= due) {
            if (!oversleep) log_.lag(wall - due);
            break;
        }
        if (oversleep) {
            if (block(pacer_.wall_for(idle_until_us))) oversleep = false;  // input: on to the target only
            continue;
        }
        block(due);
    }
    clock_.wait_until(target_us);
    const std::int64_t frame = frame_at(target_us);
    if (frame_start_us(frame) == target_us) log_.tick(frame, desktop_clock_us());
}

bool DesktopMachine::block(std::uint64_t wall_deadline_us) {
    for (;;) {
        const std::uint64_t now = desktop_clock_us();
        if (now >= wall_deadline_us) return false;
        const std::uint64_t left_us = wall_deadline_us - now;
        if (left_us > 2000) {
            // Sleep in the event queue until input comes or the deadline is
            // a millisecond away.
            SDL_Event e;
            const int ms = static_cast<int>((left_us - 1000) / 1000);
            if (SDL_WaitEventTimeout(&e, ms) != 0) {
                handle(e);
                while (SDL_PollEvent(&e) != 0) handle(e);
                last_event_poll_us_ = desktop_clock_us();
                return true;
            }
            continue;
        }
        // The last stretch: a plain sleep is precise to well under a millisecond.
        std::this_thread::sleep_for(std::chrono::microseconds(left_us));
    }
}

void DesktopMachine::queue(TimedInput e) {
    const std::uint64_t wall = desktop_clock_us();
    // While frozen, the wall maps nowhere yet: the input waits for the thaw.
    e.time_us = stamper_.stamp(pacer_, pacer_.frozen() ? pacer_.wall_for(clock_.now_us()) : wall);
    e.arrived_wall_us = wall;
    live_.add(std::move(e));
}

void DesktopMachine::queue_key(DosKey k) {
    if (replaying_) return;
    TimedInput t;
    t.kind = k.extended ? TimedInput::Kind::extended : TimedInput::Kind::key;
    t.a = k.code;
    queue(std::move(t));
}

void DesktopMachine::queue_close() {
    if (close_queued_) return;
    close_queued_ = true;
    update_freeze();  // a frozen game thaws to be closed
    TimedInput e;
    e.kind = TimedInput::Kind::close;
    queue(std::move(e));
}

void DesktopMachine::delivered(const TimedInput& e, bool kept, InputSink& sink) {
    if (e.arrived_wall_us != 0) log_.input_delay(desktop_clock_us() - e.arrived_wall_us);
    switch (e.kind) {
    case TimedInput::Kind::key:
    case TimedInput::Kind::extended:
        log_.key(static_cast<std::uint8_t>(e.a), e.kind == TimedInput::Kind::extended, kept);
        break;
    case TimedInput::Kind::move: log_.pointer(sink.mouse.x(), sink.mouse.y()); break;
    case TimedInput::Kind::buttons: log_.buttons(static_cast<std::uint16_t>(e.a)); break;
    case TimedInput::Kind::close: recorder_.finish(e.time_us); return;
    case TimedInput::Kind::action: break;
    }
    recorder_.input(e);
}

void DesktopMachine::update_freeze() {
    presence_.closing = close_queued_;
    presence_.keep_running = options_.keep_running;
    const bool freeze = presence_.freezes() || (replaying_ && replay_control_.paused() && !close_queued_);
    if (freeze == pacer_.frozen()) return;
    const std::uint64_t wall = desktop_clock_us();
    if (freeze) {
        pacer_.freeze(wall);
        speaker_.set_tone(wall, 0);
    } else {
        pacer_.thaw(wall);
        if (tone_hz_ > 0) speaker_.set_tone(wall, tone_hz_);
    }
}

// A pad's event as keys: true when it was a pad's.
bool DesktopMachine::gamepad_event(const SDL_Event& e) {
    if (!gamepads_.handle(e, SDL_GetTicks(), pad_keys_)) return false;
    pad_keys();
    return true;
}

// The held pad direction's repeats that have come due.
void DesktopMachine::gamepad_repeats() {
    gamepads_.repeat(SDL_GetTicks(), pad_keys_);
    pad_keys();
}

void DesktopMachine::pad_keys() {
    for (const DosKey& k : pad_keys_) queue_key(k);
    pad_keys_.clear();
}

void DesktopMachine::buttons_changed(std::uint16_t buttons) {
    if (buttons == buttons_) return;
    buttons_ = buttons;
    if (replaying_) return;
    TimedInput e;
    e.kind = TimedInput::Kind::buttons;
    e.a = buttons;
    queue(std::move(e));
}

void DesktopMachine::pointer_moved(int window_x, int window_y) {
    int x = 0, y = 0;
    const bool over = window_.to_screen(window_x, window_y, x, y);
    window_.host_cursor_over_picture(over);
    if (replaying_) return;
    TimedInput e;
    e.kind = TimedInput::Kind::move;
    e.a = x;
    e.b = y;
    queue(std::move(e));
}

void DesktopMachine::handle(const SDL_Event& e) {
    if (gamepad_event(e)) return;
    auto key = [this](DosKey k) { queue_key(k); };
    switch (e.type) {
    case SDL_QUIT: queue_close(); break;
    case SDL_SYSWMEVENT:
        if (window_.is_open() && is_destroyed_window_event(e, SDL_GetWindowFromID(window_.id()))) queue_close();
        break;
    case SDL_WINDOWEVENT: handle_window_event(e.window); break;
    case SDL_DROPFILE:
        if (e.drop.file != nullptr) {
            dropped_file(e.drop.file);
            SDL_free(e.drop.file);
        }
        break;
    case SDL_KEYDOWN: {
        swallow_text_ = false;
        const SDL_Keysym& k = e.key.keysym;
        if (window_key(k, e.key.repeat != 0)) {
            swallow_text_ = true;
            break;
        }
        if (const auto code = dos_key_for(k)) {
            key(*code);
            swallow_text_ = true;
        }
        break;
    }
    case SDL_TEXTINPUT:
        if (swallow_text_) {
            swallow_text_ = false;
            break;
        }
        for (const char* c = e.text.text; *c != '\0'; ++c)
            if (const auto code = dos_key_for_text_byte(static_cast<unsigned char>(*c))) key(*code);
        break;
    case SDL_MOUSEMOTION: pointer_moved(e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        std::uint16_t bit = 0;
        if (e.button.button == SDL_BUTTON_LEFT) bit = 1;
        if (e.button.button == SDL_BUTTON_RIGHT) bit = 2;
        if (e.button.button == SDL_BUTTON_MIDDLE) bit = 4;
        if (bit == 0) break;
        pointer_moved(e.button.x, e.button.y);
        buttons_changed(e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit));
        break;
    }
    case SDL_RENDER_DEVICE_RESET:
        window_.recreate_texture();
        redraw_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
        window_.targets_lost();
        redraw_ = true;
        break;
    default: break;
    }
}

void DesktopMachine::handle_window_event(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: queue_close(); break;
    case SDL_WINDOWEVENT_EXPOSED: redraw_ = true; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        redraw_ = true;
        window_resized();
        break;
    case SDL_WINDOWEVENT_SHOWN:
        presence_.hidden = false;
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_HIDDEN: presence_.hidden = true; break;
    case SDL_WINDOWEVENT_MINIMIZED: presence_.minimized = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        presence_.minimized = false;
        redraw_ = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        presence_.had_focus = true;
        presence_.focused = true;
        break;
    case SDL_WINDOWEVENT_LEAVE: window_.host_cursor_over_picture(false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // What is held when the window loses the keyboard is let go: the
        // game never sees a button stuck down.
        presence_.focused = false;
        buttons_changed(0);
        gamepads_.release_all();
        swallow_text_ = false;
        break;
    default: break;
    }
    update_freeze();
}

}  // namespace

std::unique_ptr<Machine> make_desktop_machine(const DesktopOptions& options, std::string& error) {
    auto machine = std::make_unique<DesktopMachine>(options, error);
    if (!machine->ready()) return nullptr;
    return machine;
}
