#include "platform/sdl/desktop_machine.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/live/output_failure.h"
#include "platform/pc/mouse_driver.h"
#include "platform/script/recording_header.h"
#include "platform/script/replay_file.h"
#include "platform/sdl/desktop_host.h"
#include "platform/sdl/host_system.h"

namespace {

// Beside the original's line on standard output, which speaks of VGA, say
// in today's terms what is missing.
Adapter no_display() {
    std::fprintf(stderr, "veklija: %s\n", host_display_missing());
    return Adapter::none;
}
// The display answers but shows nothing: every output is off (an X server
// whose RandR outputs were all turned off, e.g. by xrandr).
Adapter no_screen_on(const char* driver) {
    const char* name =
        std::getenv(driver != nullptr && std::strcmp(driver, "wayland") == 0 ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::fprintf(stderr,
                 "veklija: the display %s is reachable but has no screen turned on (no active output; see xrandr)\n",
                 name != nullptr ? name : "");
    return Adapter::none;
}
}  // namespace

DesktopMachine::DesktopMachine(const DesktopOptions& options, std::string& error)
    : options_(options), log_(options.trace_input_path, options.stats_path), session_(*this) {
    session_.set_observer(this);
    session_.keep_running(options.keep_running);
    if (!options.record_path.empty()) {
        if (!recorder_.prepare(options.record_path, error)) {
            error = "veklija: cannot record to " + error;
            return;
        }
        recorder_.use_wall_clock(desktop_clock_us);
        session_.record_to(&recorder_);
    }
    if (!options.dev_log_path.empty()) {
        if (!dev_log_.open(options.dev_log_path)) {
            error = "veklija: cannot create the developer log " + options.dev_log_path + ": " + std::strerror(errno);
            return;
        }
        set_pc_trace(&dev_log_);
    }
    if (!options.replay_path.empty()) {
        // Read as veklija-headless reads it, streamed; its set-up (adapter,
        // mouse, heap, time, damaged tables) is the PC's.
        InputTimeline replay;
        if (!load_replay(options.replay_path, replay_script_, replay, error)) return;
        replay_config_ = replay_script_->setup().config;
        if (const std::string warning = recording_warning_for_file(options.replay_path); !warning.empty())
            std::fprintf(stderr, "%s\n", warning.c_str());
        // Its length for the controls' title, read through once; then from its start.
        const std::uint64_t length_us = replay_script_->length_us();
        replay = InputTimeline{};
        replay_script_->attach(replay, {});
        session_.replay(std::move(replay), true, length_us);
        replaying_ = true;
    }
    wall_start_us_ = replaying_ ? replay_config_.wall_start_us : epoch_us();
    if (replaying_ && !replay_config_.wall_clock_runs)
        wall_start_us_ = std::uint64_t{replay_config_.wall_seconds} * 1000000u;
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");  // sharp on scaled Windows desktops too
    tell_file_size_limits();
    // The events subsystem also turns SIGINT and SIGTERM into a quit
    // event, which wakes any wait at once.
    SDL_Init(SDL_INIT_EVENTS);
    quit_on_session_end();
    choose_settings();
    // The sound check has no window to wait for; else the audio device
    // opens once the first picture is up (see open_speaker).
    if (options.sound_check) open_speaker();
    gamepads_.start();
    session_.restart_pacing();
    ready_ = true;
}

// The end of a run: the window goes and the speaker falls silent, then
// the process ends and the system takes down what is left. SDL_Quit is
// not called: closing the audio device waits for the sound server to
// play out its buffer (over a second with PulseAudio), and letting go of
// the X connections hands any error still on its way (a wake-up SDL sent
// to the window just destroyed) to whichever handler SDL leaves in place,
// where Xlib's own would end the process with 1.
DesktopMachine::~DesktopMachine() {
    // A start that failed has no session to record: nothing is written.
    recorder_.finish(session_.now_us());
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
    log_.frozen(session_.pacer().frozen_total_us());
    log_.finish(desktop_clock_us());
}

Adapter DesktopMachine::detect_adapter() {
    // A replay finds the adapter its recording names, as the runner does:
    // `adapter none` fails the start as a PC without one would.
    if (replaying_ && replay_config_.adapter == Adapter::none) return Adapter::none;
    if (!video_) {
        prepare_host_video();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return host_display_answers() ? no_screen_on("x11") : no_display();
        // Only a real display counts: no quiet fallback to drawing nowhere,
        // unless the user asked for exactly that.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
        const bool nowhere = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                             std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
        if (nowhere && !asked) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return no_display();
        }
        if (SDL_GetNumVideoDisplays() < 1) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return no_screen_on(driver);
        }
        if (!host_window_can_open()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return no_display();
        }
        host_video_started(driver);
        video_ = true;
    }
    return replaying_ ? replay_config_.adapter : Adapter::vga;
}

void DesktopMachine::open_display() {
    // Detection found a display, so a window that will not open is a failed
    // start, not a normal end: say so and leave with 1, as start-up failures do.
    if ((!video_ && detect_adapter() == Adapter::none) || !window_.open()) {
        recorder_.close();  // its temporary file goes; the target was never touched
        std::fflush(stdout);
        SDL_Quit();
        std::exit(1);
    }
    log_.renderer(window_.renderer_name());
    // Bringing the window up took the wall's time, not the game's; the PC's
    // time of day runs on from here.
    session_.restart_pacing();
    if (!replaying_) wall_start_us_ = epoch_us() - session_.now_us();
    if (!recording_started_) {
        recording_started_ = true;
        recorder_.start(wall_start_us_, mouse_button_count(), Adapter::vga);
    }
    gamepads_.set_repeat(host_key_repeat(SDL_GetWindowFromID(window_.id())));
    display_wait_.watch(SDL_GetWindowFromID(window_.id()));
}

void DesktopMachine::present(const FrameView& frame) {
    // The PC calls this as the game is about to wait after drawing, so the
    // upload and the scaling cost waiting time, not the game's.
    if (frame.pixels == nullptr || frame.palette == nullptr || !session_.in_sight()) return;
    const std::uint64_t cpu_before = log_.measuring() ? thread_cpu_us() : 0;
    window_.show(frame);
    if (log_.measuring()) log_.present_cpu(thread_cpu_us() - cpu_before);
    session_.presented();
    move_host_pointer();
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
    if (!session_.frozen() && session_.in_sight()) speaker_.set_tone(session_.pacer().wall_for(at_us), hz);
}

std::uint32_t DesktopMachine::wall_seconds() {
    // The PC's time of day runs with its own clock.
    if (replaying_ && !replay_config_.wall_clock_runs) return replay_config_.wall_seconds;
    return static_cast<std::uint32_t>((wall_start_us_ + session_.now_us()) / 1000000u);
}

void DesktopMachine::warp_pointer(int x, int y) {
    // The game's own pointer is already there. Moving the host's costs two
    // round trips to the X server (SDL asks for the client pointer, then
    // syncs), so it waits until the picture the game is drawing is up: an
    // arrow in play moves the cursor and the pointer together, and the
    // cursor should not wait for the pointer.
    has_pending_warp_ = true;
    pending_warp_x_ = x;
    pending_warp_y_ = y;
}

void DesktopMachine::move_host_pointer() {
    if (!has_pending_warp_) return;
    has_pending_warp_ = false;
    // Only a pointer that is over our window is ours to move.
    if (!window_.is_open() || !window_.has_mouse_focus()) return;
    int wx = 0, wy = 0;
    window_.to_window(pending_warp_x_, pending_warp_y_, wx, wy);
    SDL_Window* w = SDL_GetWindowFromID(window_.id());
    if (w != nullptr) SDL_WarpMouseInWindow(w, wx, wy);
}

void DesktopMachine::pump(InputSink& sink) {
    if (session_.ended()) throw QuitRequested{};
    log_.pumped();
    if (session_.pump(sink)) throw QuitRequested{};
    if (resize_settles_at_us_ != 0 && desktop_clock_us() >= resize_settles_at_us_) save_window_size();
    show_replay_title();
    if (redraw_) {
        redraw_ = false;
        window_.redraw();
    }
}

void DesktopMachine::take_events() {
    // A poll loop catching up runs many platform calls in a few microseconds;
    // asking the X server each time would only cost CPU.
    const std::uint64_t wall = desktop_clock_us();
    if (wall - last_event_poll_us_ >= 500 || last_event_poll_us_ == 0) {
        last_event_poll_us_ = wall;
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) handle(e);
    }
    gamepad_repeats();
}

void DesktopMachine::wait_until(std::uint64_t deadline_us) { session_.wait_until(deadline_us); }

void DesktopMachine::idle(std::uint64_t frame_boundary_us) {
    // An empty poll moves the clock by the quantum. Nothing the player could
    // see or hear happens until input arrives or the frame ends, so the
    // machine sleeps until then and the loop's remaining quanta run without
    // waiting: one wake-up a frame, not one a millisecond.
    session_.idle(frame_boundary_us);
}

bool DesktopMachine::sleep_until(std::uint64_t wall_deadline_us) {
    // One precise wait on the display connection (display_wait.h), broken
    // only to let the speaker rest once it has fallen silent and for the
    // held pad direction's next repeat. A loop that only polls input sleeps
    // here until its input comes, so what the window asks for (a redraw)
    // and the pad's repeats are seen to here too.
    // A warp the game asked for without drawing is not held past its next wait.
    move_host_pointer();
    std::uint64_t deadline = wall_deadline_us;
    if (const std::optional<std::uint32_t> repeat_ms = gamepads_.next_repeat_ms()) {
        const std::uint32_t ticks = SDL_GetTicks();
        const std::uint64_t in_us = *repeat_ms > ticks ? std::uint64_t{*repeat_ms - ticks} * 1000u : 0;
        deadline = std::min(deadline, desktop_clock_us() + in_us);
    }
    // A resize settling is seen to here too: the title screen may sleep on
    // until the next key.
    if (resize_settles_at_us_ != 0) deadline = std::min(deadline, resize_settles_at_us_);
    // So is a replay's title, which moves on while the game sleeps until
    // the recording's next key.
    const bool title_moves = session_.replaying() && session_.in_sight() && !session_.frozen() && window_.is_open();
    if (title_moves) deadline = std::min(deadline, title_wall_us_ + replay_title_every_us);
    for (;;) {
        const std::uint64_t now = desktop_clock_us();
        speaker_.rest_if_quiet(now);
        // Virtual time stands still while the title screen or the pause
        // sleeps for input: what was recorded meanwhile is written by the
        // wall's clock.
        recorder_.flush_if_due();
        if (now >= deadline) break;
        std::uint64_t wake = deadline;
        if (const std::uint64_t look = speaker_.rest_check_due_us(); look != 0) wake = std::min(wake, look);
        if (const std::uint64_t due = recorder_.flush_due_wall_us(); due != 0) wake = std::min(wake, due);
        if (display_wait_.wait(wake, gamepads_)) {
            SDL_Event e;
            while (SDL_PollEvent(&e) != 0) handle(e);
            last_event_poll_us_ = desktop_clock_us();
            if (redraw_) {
                redraw_ = false;
                window_.redraw();
            }
            return true;
        }
    }
    gamepad_repeats();
    if (resize_settles_at_us_ != 0 && desktop_clock_us() >= resize_settles_at_us_) save_window_size();
    if (title_moves) show_replay_title();
    return false;
}

// The game thread's own CPU time, for the run statistics.
std::uint64_t DesktopMachine::thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000u;
}

void DesktopMachine::delivered(const TimedInput& e, bool kept, const InputSink& sink, std::uint64_t wall_us) {
    if (e.arrived_wall_us != 0) log_.input_delay(wall_us - e.arrived_wall_us);
    switch (e.kind) {
    case TimedInput::Kind::key:
    case TimedInput::Kind::extended:
        log_.key(static_cast<std::uint8_t>(e.a), e.kind == TimedInput::Kind::extended, kept);
        break;
    case TimedInput::Kind::move: log_.pointer(sink.mouse.x(), sink.mouse.y()); break;
    case TimedInput::Kind::buttons: log_.buttons(static_cast<std::uint16_t>(e.a)); break;
    case TimedInput::Kind::close:
    case TimedInput::Kind::action: break;
    }
}

void DesktopMachine::frozen_changed(bool frozen, std::uint64_t wall_us) {
    if (frozen) speaker_.set_tone(wall_us, 0);
    else if (tone_hz_ > 0 && session_.in_sight()) speaker_.set_tone(wall_us, tone_hz_);
    // A pause (or a thaw) shows in a replay's title at once; while frozen
    // nothing pumps, so the title is set here.
    title_wall_us_ = 0;
    show_replay_title();
}

std::unique_ptr<Machine> make_desktop_machine(const DesktopOptions& options, std::string& error) {
    auto machine = std::make_unique<DesktopMachine>(options, error);
    if (!machine->ready()) return nullptr;
    return machine;
}

std::vector<DamagedTable> desktop_replay_damage(const Machine& machine) {
    return static_cast<const DesktopMachine&>(machine).replay_damage();
}

int desktop_exit_code(int code) { return exit_code_after_outputs(code); }
