#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/pc/emulated_pc.h"
#include "platform/script/recording_header.h"
#include "platform/script/replay_file.h"
#include "platform/sdl/desktop_host.h"
#include "platform/sdl/host_folders.h"
#include "platform/sdl/picture_key.h"

// What the desktop adds around the game for its player: the keys of the
// machine (fullscreen, volume, a picture, a recording's controls), which the
// game never sees; the settings kept between runs; a recording dropped on
// the window.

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

// Answers true when the key was one of the machine's.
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
    return session_.replaying() && !alt && !ctrl && replay_key(k, repeat);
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

// A recording's controls: answers true when the key was one.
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
    case SDLK_ESCAPE: key = Key::end; break;  // as on the title screen: the program ends
    default: return false;
    }
    if (repeat && (*key == Key::pause || *key == Key::restart || *key == Key::end)) return true;
    session_.replay_key(*key);
    if (!session_.in_sight()) speaker_.set_tone(desktop_clock_us(), 0);
    title_wall_us_ = 0;  // the title at once
    show_replay_title();
    return true;
}

// The jump's moment is reached: the picture and the tone as they are now.
void DesktopMachine::back_in_sight() {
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
    if (tone_hz_ > 0 && !session_.frozen()) speaker_.set_tone(desktop_clock_us(), tone_hz_);
    title_wall_us_ = 0;
}

bool DesktopMachine::replay_from_start(InputTimeline& input) {
    if (!replay_script_) return false;
    replay_script_->attach(input, {});
    return true;
}

void DesktopMachine::replay_restarted() {
    tone_hz_ = 0;
    speaker_.set_tone(desktop_clock_us(), 0);
}

// Where the recording is, its length and the speed, in the title; a few
// times a second at most.
void DesktopMachine::show_replay_title() {
    if (!session_.replaying() || !window_.is_open()) return;
    const std::uint64_t wall = desktop_clock_us();
    if (title_wall_us_ != 0 && wall - title_wall_us_ < replay_title_every_us) return;
    title_wall_us_ = wall;
    const std::string title = session_.replay_title();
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
    std::unique_ptr<ScriptStream> stream;
    InputTimeline input;
    std::string error;
    if (!load_replay(path, stream, input, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    if (const std::string warning = recording_warning_for_file(path); !warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());
    std::fprintf(stderr, "veklija: playing %s\n", path);
    const SessionConfig& config = stream->setup().config;
    replay_config_ = config;
    replaying_ = true;
    wall_start_us_ = config.wall_clock_runs ? config.wall_start_us : std::uint64_t{config.wall_seconds} * 1000000u;
    buttons_ = 0;
    const std::uint64_t length_us = stream->length_us();
    input = InputTimeline{};
    stream->attach(input, {});
    // The stream the session's timeline reads from goes with it: replaced
    // together, and nothing reads between.
    replay_script_ = std::move(stream);
    session_.replay(std::move(input), true, length_us);
    session_.restart_replay();
}
