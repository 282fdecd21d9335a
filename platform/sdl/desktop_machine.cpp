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
#include <vector>

#include "platform/live/dev_log.h"
#include "platform/pc/emulated_pc.h"
#include "platform/script/script.h"
#include "platform/script/script_recorder.h"
#include "platform/script/script_schedule.h"
#include "platform/live/input_timeline.h"
#include "platform/live/pacing.h"
#include "platform/pc/virtual_clock.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/desktop_window.h"
#include "platform/sdl/display_wait.h"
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
        window_.choose({options.scale, options.fullscreen.value_or(false), options.scaling});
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
    void open_speaker();
    void pace_to(std::uint64_t target_us, std::uint64_t idle_until_us, bool log_lag = true);
    bool block(std::uint64_t wall_deadline_us);
    std::optional<std::uint64_t> next_input_us() const;
    void idle_until_input();
    void sleep_for_input();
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
    DesktopWindow window_;
    DisplayWait display_wait_;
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
    InputTimeline replay_;
};

namespace {
// The game thread's own CPU time, for the run statistics.
std::uint64_t thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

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
    InputSchedule schedule(replay_);
    schedule_script(parsed.script, schedule, {});
    replaying_ = true;
    return true;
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
    display_wait_.watch(SDL_GetWindowFromID(window_.id()));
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
    if (frame.pixels == nullptr || frame.palette == nullptr) return;
    const std::uint64_t cpu_before = log_.measuring() ? thread_cpu_us() : 0;
    window_.show(frame);
    if (log_.measuring()) log_.present_cpu(thread_cpu_us() - cpu_before);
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
    if (!options_.no_sound) speaker_.open(options_.volume);
}

void DesktopMachine::set_tone(std::uint64_t at_us, double hz) {
    // Stamped in virtual time: the note lasts what the game asked, however
    // late the process wakes. A frozen game's speaker is silent until it thaws.
    tone_hz_ = hz;
    open_speaker();
    if (!pacer_.frozen()) speaker_.set_tone(pacer_.wall_for(at_us), hz);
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
    // A loop that only polls input cannot tell how long it polled: sleep
    // until the input comes.
    if (only_polling() && !pacer_.frozen()) {
        idle_until_input();
        return;
    }
    // An empty poll moves the clock by the quantum. Nothing the player could
    // see or hear happens until input arrives or the frame ends, so the
    // machine sleeps until then and the loop's remaining quanta run without
    // waiting: one wake-up a frame, not one a millisecond. Input already
    // queued for this frame is not slept past: the loop reads it at once.
    const std::uint64_t target = clock_.idle_target(frame_boundary_us);
    const std::optional<std::uint64_t> input = next_input_us();
    pace_to(target, input && *input <= frame_boundary_us ? target : frame_boundary_us);
}

std::optional<std::uint64_t> DesktopMachine::next_input_us() const {
    std::optional<std::uint64_t> next;
    if (!live_.empty()) next = live_.next_time_us();
    if (replaying_ && !replay_.empty() && (!next || replay_.next_time_us() < *next)) next = replay_.next_time_us();
    return next;
}

void DesktopMachine::idle_until_input() {
    // The loop would poll its way, a quantum at a time, to the input's
    // moment; the clock goes there in one step instead (idle_skip_target),
    // so the loop reads the input exactly where it would have, and the
    // machine sleeps until the input has come: no wake-up a frame.
    std::optional<std::uint64_t> input = next_input_us();
    while (!input) {
        sleep_for_input();
        input = next_input_us();
    }
    const std::uint64_t now = clock_.now_us();
    const std::uint64_t origin = frame_origin_us();
    const std::uint64_t target = *input > now && now >= origin
                                     ? origin + idle_skip_target(now - origin, *input - origin)
                                     : clock_.idle_target(frame_start_us(frame_at(now) + 1));
    if (target > now + 1) {
        const std::int64_t through = frame_at(target - 1);
        log_.passed(through, pacer_.wall_for(frame_start_us(through)));
    }
    pace_to(target, target, false);
}

void DesktopMachine::sleep_for_input() {
    // Until an event (which may queue input), the speaker's look for rest,
    // the held pad direction's next repeat, or a second at most. Virtual
    // time stands still meanwhile.
    std::uint64_t deadline = desktop_clock_us() + 1000000;
    if (const std::optional<std::uint32_t> repeat_ms = gamepads_.next_repeat_ms()) {
        const std::uint32_t ticks = SDL_GetTicks();
        const std::uint64_t in_us = *repeat_ms > ticks ? std::uint64_t{*repeat_ms - ticks} * 1000u : 0;
        deadline = std::min(deadline, desktop_clock_us() + in_us);
    }
    block(deadline);
    gamepad_repeats();
    if (redraw_) {
        redraw_ = false;
        window_.redraw();
    }
}

void DesktopMachine::pace_to(std::uint64_t target_us, std::uint64_t idle_until_us, bool log_lag) {
    bool oversleep = idle_until_us > target_us;
    for (;;) {
        const std::uint64_t wall = desktop_clock_us();
        if (pacer_.frozen()) {
            block(wall + 250000);
            continue;
        }
        if (const std::uint64_t dropped = pacer_.drop_long_lag(wall, target_us)) log_.dropped(dropped);
        const std::uint64_t due = pacer_.wall_for(target_us);
        if (wall >= due) {
            if (!oversleep && log_lag) log_.lag(wall - due);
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
    // One precise wait on the display connection, broken only to let the
    // speaker rest once it has fallen silent.
    for (;;) {
        const std::uint64_t now = desktop_clock_us();
        speaker_.rest_if_quiet(now);
        if (now >= wall_deadline_us) return false;
        const std::uint64_t look = speaker_.rest_check_due_us();
        const std::uint64_t until = look != 0 && look < wall_deadline_us ? look : wall_deadline_us;
        if (display_wait_.wait(until, gamepads_.any_open())) {
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) handle(e);
            last_event_poll_us_ = desktop_clock_us();
            return true;
        }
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
    const bool freeze = presence_.freezes();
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
    case SDL_KEYDOWN: {
        swallow_text_ = false;
        const SDL_Keysym& k = e.key.keysym;
        if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0) {
            if (e.key.repeat == 0) window_.toggle_fullscreen();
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
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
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
