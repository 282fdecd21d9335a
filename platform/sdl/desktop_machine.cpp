#include "platform/sdl/desktop_machine.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/desktop_window.h"
#include "platform/sdl/dos_keys.h"
#include "platform/sdl/gamepad_input.h"
#include "platform/sdl/host_key_repeat.h"
#include "platform/sdl/run_log.h"
#include "platform/sdl/speaker_output.h"
#include "platform/sdl/x11_errors.h"

namespace {

class DesktopMachine final : public Machine {
public:
    explicit DesktopMachine(const DesktopOptions& options)
        : options_(options), log_(options.trace_input_path, options.stats_path) {
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");  // sharp on scaled Windows desktops too
        // The events subsystem also turns SIGINT and SIGTERM into a quit
        // event, which wakes any wait at once.
        SDL_Init(SDL_INIT_EVENTS);
        window_.choose({options.scale, options.fullscreen.value_or(false), options.scaling});
        if (!options.no_sound) speaker_.open(options.volume);
        gamepads_.start();
    }
    ~DesktopMachine() override {
        gamepads_.stop();
        speaker_.close();
        const SpeakerOutput::Latency latency = speaker_.latency();
        log_.speaker(latency.changes, latency.mean_ms, latency.max_ms);
        log_.finish(desktop_clock_us());
        window_.close();
        SDL_Quit();
    }

    Adapter detect_adapter() override;
    int mouse_button_count() override { return 3; }
    void open_display() override;
    void close_display() override { window_.close(); }
    void present(const FrameView& frame) override;
    void pump(InputSink& sink) override;
    void warp_pointer(int x, int y) override;
    void set_tone(std::uint64_t at_us, double hz) override { speaker_.set_tone(at_us, hz); }
    std::uint64_t now_us() override { return desktop_clock_us(); }
    void wait_until(std::uint64_t deadline_us) override;
    void idle(std::uint64_t frame_boundary_us) override { block_until(frame_boundary_us); }
    std::uint32_t wall_seconds() override { return static_cast<std::uint32_t>(std::time(nullptr)); }

private:
    void block_until(std::uint64_t deadline_us);
    void show_pending_frame();
    void handle(const SDL_Event& e, InputSink& sink);
    void handle_window_event(const SDL_WindowEvent& e, InputSink& sink);
    void key(InputSink& sink, DosKey k);
    bool gamepad_event(InputSink& sink, const SDL_Event& e);
    void gamepad_repeats(InputSink& sink);
    void pad_keys(InputSink& sink);
    void pointer_moved(int window_x, int window_y, InputSink& sink);
    void buttons_changed(InputSink& sink, std::uint16_t buttons);

    DesktopOptions options_;
    DesktopWindow window_;
    SpeakerOutput speaker_;
    GamepadInput gamepads_;
    std::vector<DosKey> pad_keys_;
    RunLog log_;
    bool video_ = false;
    bool quitting_ = false;
    bool redraw_ = false;
    bool swallow_text_ = false;  // the key just pressed was delivered as a code already
    std::uint16_t buttons_ = 0;
    std::optional<SDL_Event> held_;  // an event a wait took off the queue

    // A frame handed over at a frame boundary is put on the screen when the
    // game next waits (or a few milliseconds later if it keeps busy): the
    // upload and scaling then cost waiting time, not the game's own time, so
    // a note timed just after a boundary keeps its length.
    static constexpr std::uint64_t longest_hold_us = 4000;
    std::vector<std::uint8_t> pending_pixels_;
    FrameView pending_;
    std::array<std::uint8_t, 16> pending_palette_{};
    std::uint64_t pending_since_us_ = 0;
    bool frame_pending_ = false;
};

Adapter DesktopMachine::detect_adapter() {
    if (!video_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Adapter::none;
        // Only a real display counts: no quiet fallback to drawing nowhere,
        // unless the user asked for exactly that.
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool asked = std::getenv("SDL_VIDEODRIVER") != nullptr;
        const bool nowhere = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                             std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "evdev") == 0;
        if ((nowhere && !asked) || SDL_GetNumVideoDisplays() < 1) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return Adapter::none;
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
        if (!video_) std::fprintf(stderr, "veklija: no display\n");
        std::fflush(stdout);
        SDL_Quit();
        std::exit(1);
    }
    log_.renderer(window_.renderer_name());
    gamepads_.set_repeat(host_key_repeat(SDL_GetWindowFromID(window_.id())));
}

void DesktopMachine::present(const FrameView& frame) {
    if (frame.pixels == nullptr || frame.palette == nullptr) return;
    pending_pixels_.assign(frame.pixels, frame.pixels + screen_width * screen_height);
    pending_palette_ = *frame.palette;
    pending_ = frame;
    pending_.pixels = pending_pixels_.data();
    pending_.palette = &pending_palette_;
    pending_since_us_ = desktop_clock_us();
    frame_pending_ = true;
}

void DesktopMachine::show_pending_frame() {
    if (!frame_pending_) return;
    frame_pending_ = false;
    window_.show(pending_);
    log_.presented(pending_since_us_, desktop_clock_us());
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
    log_.pumped(desktop_clock_us());
    if (held_) {
        const SDL_Event e = *held_;
        held_.reset();
        handle(e, sink);
    }
    SDL_Event e;
    while (!quitting_ && SDL_PollEvent(&e) != 0) handle(e, sink);
    if (quitting_) throw QuitRequested{};
    gamepad_repeats(sink);
    if (frame_pending_ && desktop_clock_us() - pending_since_us_ >= longest_hold_us) show_pending_frame();
    if (redraw_) {
        redraw_ = false;
        window_.redraw();
    }
}

void DesktopMachine::wait_until(std::uint64_t deadline_us) {
    log_.waited(deadline_us);
    block_until(deadline_us);
    log_.woke(deadline_us, desktop_clock_us());
}

void DesktopMachine::block_until(std::uint64_t deadline_us) {
    show_pending_frame();
    for (;;) {
        if (held_ || quitting_) return;
        const std::uint64_t now = desktop_clock_us();
        if (now >= deadline_us) return;
        const std::uint64_t left_us = deadline_us - now;
        if (left_us > 2000) {
            // Sleep in the event queue until input comes or the deadline is
            // a millisecond away.
            SDL_Event e;
            const int ms = static_cast<int>((left_us - 1000) / 1000);
            if (SDL_WaitEventTimeout(&e, ms) != 0) {
                held_ = e;
                return;
            }
            continue;
        }
        // The last stretch: a plain sleep is precise to well under a millisecond.
        std::this_thread::sleep_for(std::chrono::microseconds(left_us));
    }
}

void DesktopMachine::key(InputSink& sink, DosKey k) {
    const bool kept = k.extended ? sink.keys.push_extended(k.code) : sink.keys.push_key(k.code);
    log_.key(k.code, k.extended, kept);
}

// A pad's event as keys: true when it was a pad's.
bool DesktopMachine::gamepad_event(InputSink& sink, const SDL_Event& e) {
    if (!gamepads_.handle(e, SDL_GetTicks(), pad_keys_)) return false;
    pad_keys(sink);
    return true;
}

// The held pad direction's repeats that have come due.
void DesktopMachine::gamepad_repeats(InputSink& sink) {
    gamepads_.repeat(SDL_GetTicks(), pad_keys_);
    pad_keys(sink);
}

void DesktopMachine::pad_keys(InputSink& sink) {
    for (const DosKey& k : pad_keys_) key(sink, k);
    pad_keys_.clear();
}

void DesktopMachine::buttons_changed(InputSink& sink, std::uint16_t buttons) {
    if (buttons == buttons_) return;
    buttons_ = buttons;
    sink.mouse.host_buttons(buttons);
    log_.buttons(buttons);
}

void DesktopMachine::pointer_moved(int window_x, int window_y, InputSink& sink) {
    int x = 0, y = 0;
    const bool over = window_.to_screen(window_x, window_y, x, y);
    window_.host_cursor_over_picture(over);
    sink.mouse.host_moved(x, y);
    log_.pointer(sink.mouse.x(), sink.mouse.y());
}

void DesktopMachine::handle(const SDL_Event& e, InputSink& sink) {
    if (e.type == SDL_KEYDOWN || e.type == SDL_TEXTINPUT || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        log_.input_delay(SDL_GetTicks() - e.common.timestamp);
    if (gamepad_event(sink, e)) return;
    switch (e.type) {
    case SDL_QUIT: quitting_ = true; break;
    case SDL_WINDOWEVENT: handle_window_event(e.window, sink); break;
    case SDL_KEYDOWN: {
        swallow_text_ = false;
        const SDL_Keysym& k = e.key.keysym;
        if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT) != 0) {
            if (e.key.repeat == 0) window_.toggle_fullscreen();
            swallow_text_ = true;
            break;
        }
        if (const auto code = dos_key_for(k)) {
            key(sink, *code);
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
            if (const auto code = dos_key_for_text_byte(static_cast<unsigned char>(*c))) key(sink, *code);
        break;
    case SDL_MOUSEMOTION: pointer_moved(e.motion.x, e.motion.y, sink); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        std::uint16_t bit = 0;
        if (e.button.button == SDL_BUTTON_LEFT) bit = 1;
        if (e.button.button == SDL_BUTTON_RIGHT) bit = 2;
        if (e.button.button == SDL_BUTTON_MIDDLE) bit = 4;
        if (bit == 0) break;
        pointer_moved(e.button.x, e.button.y, sink);
        buttons_changed(sink, e.type == SDL_MOUSEBUTTONDOWN ? (buttons_ | bit) : (buttons_ & ~bit));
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

void DesktopMachine::handle_window_event(const SDL_WindowEvent& e, InputSink& sink) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: quitting_ = true; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: redraw_ = true; break;
    case SDL_WINDOWEVENT_LEAVE: window_.host_cursor_over_picture(false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // What is held when the window loses the keyboard is let go: the
        // game never sees a button stuck down.
        buttons_changed(sink, 0);
        gamepads_.release_all();
        swallow_text_ = false;
        break;
    default: break;
    }
}

}  // namespace

std::unique_ptr<Machine> make_desktop_machine(const DesktopOptions& options) {
    return std::make_unique<DesktopMachine>(options);
}
