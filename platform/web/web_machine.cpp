#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <string>

#include "platform/headless/state_dump.h"
#include "platform/live/pointer_arrow.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/script/script_schedule.h"
#include "platform/web/page_bindings.h"

namespace {

// The box around what changed, in game pixels, x1 and y1 past the end.
struct ChangedBox {
    int x0 = screen_width, y0 = screen_height, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void add(int x, int y, int w, int h) {
        x0 = std::min(x0, std::max(0, x));
        y0 = std::min(y0, std::max(0, y));
        x1 = std::max(x1, std::min(screen_width, x + w));
        y1 = std::max(y1, std::min(screen_height, y + h));
    }
};

// The palette as RGBA words (ImageData's byte order).
std::array<std::uint32_t, 16> rgba_colours(const std::array<std::uint8_t, 16>& palette) {
    std::array<std::uint32_t, 16> colours{};
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = ega_to_rgb(palette[i]);
        colours[i] = 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
    }
    return colours;
}

// Video memory as RGBA bytes through the palette.
void to_rgba(const std::uint8_t* pixels, const std::array<std::uint8_t, 16>& palette, std::uint32_t* out) {
    const std::array<std::uint32_t, 16> colours = rgba_colours(palette);
    for (int i = 0; i < screen_width * screen_height; ++i) out[i] = colours[pixels[i] & 15];
}

// The same over the picture last handed over, adding what changed to `changed`.
void to_rgba_changes(const std::uint8_t* pixels, const std::array<std::uint8_t, 16>& palette, std::uint32_t* out,
                     ChangedBox& changed) {
    const std::array<std::uint32_t, 16> colours = rgba_colours(palette);
    for (int y = 0; y < screen_height; ++y) {
        const std::uint8_t* from = pixels + y * screen_width;
        std::uint32_t* to = out + y * screen_width;
        int first = -1, last = -1;
        for (int x = 0; x < screen_width; ++x) {
            const std::uint32_t c = colours[from[x] & 15];
            if (to[x] == c) continue;
            to[x] = c;
            if (first < 0) first = x;
            last = x;
        }
        if (first >= 0) changed.add(first, y, last - first + 1, 1);
    }
}

SessionConfig config_for(const WebSetup& setup) {
    SessionConfig config;
    if (setup.script) config = setup.script->setup().config;
    else config.mouse_buttons = 3;
    return config;
}

}  // namespace

WebMachine::WebMachine(WebSetup setup)
    : config_(config_for(setup)),
      seed_(setup.seed),
      state_members_(std::move(setup.state_members)),
      session_(*this),
      wall_start_us_(static_cast<std::uint64_t>(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
              .count())),
      picture_(static_cast<std::size_t>(screen_width) * screen_height) {
    if (setup.script) schedule(*setup.script);
}

void WebMachine::schedule(ScriptStream& script) {
    scripted_ = true;
    ScriptOutputs outputs;
    outputs.shot = [this](const std::string& name) {
        // The shot borrows the picture: the next present is a whole one.
        to_rgba(pc().video.pixels.data(), pc().video.palette, picture_.data());
        veklija_page_shot(name.c_str(), reinterpret_cast<const std::uint8_t*>(picture_.data()));
        whole_next_ = true;
    };
    outputs.state = [this](const std::string& name) {
        const std::string above = state_members_ ? state_members_() : std::string{};
        const std::string json = json_object({platform_state_members(now_us()), above});
        veklija_page_state(name.c_str(), json.c_str());
    };
    // The page does not close after a script, unlike the runner: the
    // program goes on for whoever watches, so the script's close is passed by.
    stream_ = &script;
    outputs_ = outputs;
    const std::uint64_t length_us = script.length_us();
    InputTimeline input;
    script.attach(input, outputs);
    session_.replay(std::move(input), false, length_us);
}

bool WebMachine::replay_from_start(InputTimeline& input) {
    if (stream_ == nullptr) return false;
    stream_->attach(input, outputs_);
    return true;
}

void WebMachine::present(const FrameView& frame) {
    if (frame.pixels == nullptr || frame.palette == nullptr || !session_.in_sight()) return;
    // Only what changed goes to the canvas: the picture against the last
    // one, where the arrow was included, and where it is now.
    ChangedBox changed;
    if (whole_next_) changed.add(0, 0, screen_width, screen_height);
    whole_next_ = false;
    to_rgba_changes(frame.pixels, *frame.palette, picture_.data(), changed);
    if (frame.pointer_visible) {
        draw_pointer_arrow(picture_.data(), frame.pointer_x, frame.pointer_y, 0xFF000000u, 0xFFFFFFFFu);
        changed.add(frame.pointer_x, frame.pointer_y, pointer_arrow_width, pointer_arrow_height);
    }
    if (changed.empty()) changed = ChangedBox{0, 0, 0, 0};
    veklija_page_present(reinterpret_cast<const std::uint8_t*>(picture_.data()), frame.pointer_x, frame.pointer_y,
                         frame.pointer_visible ? 1 : 0, changed.x0, changed.y0, changed.x1 - changed.x0,
                         changed.y1 - changed.y0);
}

void WebMachine::take_events() {
    int fields[5] = {0, 0, 0, 0, 0};
    double arrived_ms = 0;
    while (veklija_page_take_input(fields, &arrived_ms) != 0) {
        const auto arrived_wall_us = static_cast<std::uint64_t>(arrived_ms * 1000.0);
        if (static_cast<PageEvent>(fields[0]) == PageEvent::pad) {
            take_pad(fields[1], fields, arrived_wall_us);
            continue;
        }
        if (static_cast<PageEvent>(fields[0]) == PageEvent::pad_gone) {
            pads_.removed(fields[1]);
            continue;
        }
        TimedInput e;
        switch (static_cast<PageEvent>(fields[0])) {
        case PageEvent::key: e.kind = TimedInput::Kind::key; break;
        case PageEvent::extended_key: e.kind = TimedInput::Kind::extended; break;
        case PageEvent::pointer: e.kind = TimedInput::Kind::move; break;
        case PageEvent::buttons: e.kind = TimedInput::Kind::buttons; break;
        case PageEvent::replay_key:
            if (fields[1] >= 0 && fields[1] <= static_cast<int>(ReplayControl::Key::end)) {
                session_.replay_key(static_cast<ReplayControl::Key>(fields[1]));
                if (!session_.in_sight()) silence();
                title_wall_ms_ = -1;
            }
            continue;
        default: continue;
        }
        e.a = fields[1];
        e.b = fields[2];
        // A tap goes down and up within a frame: the mouse driver keeps the
        // press until the game has read it, as for every machine's clicks.
        session_.host_input(std::move(e), arrived_wall_us);
    }
    if (!scripted_) {
        pads_.repeat(wall_us() / 1000, pad_keys_);
        queue_pad_keys();
    }
    take_dropped_recording();
}

void WebMachine::take_pad(int pad, const int* fields, std::uint64_t arrived_wall_us) {
    PadState state;
    state.buttons = static_cast<std::uint32_t>(fields[2]);
    auto low = [](int v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) & 0xFFFFu); };
    auto high = [](int v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) >> 16); };
    state.axis(PadAxis::left_x) = low(fields[3]);
    state.axis(PadAxis::left_y) = high(fields[3]);
    state.axis(PadAxis::left_trigger) = low(fields[4]);
    state.axis(PadAxis::right_trigger) = high(fields[4]);
    pads_.update(pad, state, arrived_wall_us / 1000, pad_keys_);
    queue_pad_keys();
}

// The pad's keys, stamped as keys from the keyboard are: at the moment they
// came (a repeat when it came due).
void WebMachine::queue_pad_keys() {
    for (const PadKeyPress& k : pad_keys_) {
        TimedInput e;
        e.kind = k.extended ? TimedInput::Kind::extended : TimedInput::Kind::key;
        e.a = k.code;
        session_.host_input(std::move(e), k.at_ms * 1000);
    }
    pad_keys_.clear();
}

namespace {
// A dropped recording's bytes stay in the page and are read a piece at a
// time, as the ?script='s are: the one taken to be checked, or the one playing.
ScriptBytes dropped_bytes(bool playing) {
    return [playing](std::uint64_t offset, char* into, std::size_t size) -> std::int64_t {
        return veklija_page_recording_read(playing ? 1 : 0, static_cast<double>(offset), into, static_cast<int>(size));
    };
}
}  // namespace

// A recording dropped on the page: it plays from its start, in place of
// the player's input; a bad one is refused with the reader's lines, which
// the page shows beside the picture.
void WebMachine::take_dropped_recording() {
    if (veklija_page_take_recording() < 0) return;
    {
        ScriptStream check(dropped_bytes(false));
        if (!check.check()) {
            std::string lines;
            for (const std::string& line : check.problems("recording")) lines += (lines.empty() ? "" : "\n") + line;
            veklija_page_recording_refused(lines.c_str());
            return;
        }
    }
    // The old stream goes with the session's old timeline, nothing reading
    // between: the page's bytes of the one playing change with them.
    veklija_page_play_recording();
    dropped_stream_ = std::make_unique<ScriptStream>(dropped_bytes(true));
    dropped_stream_->check();
    config_ = dropped_stream_->setup().config;
    scripted_ = true;
    stream_ = dropped_stream_.get();
    outputs_ = {};
    const std::uint64_t length_us = stream_->length_us();
    InputTimeline input;
    stream_->attach(input, outputs_);
    session_.replay(std::move(input), false, length_us);
    session_.restart_replay();
}

void WebMachine::pump(InputSink& sink) {
    web_trap_if_armed();
    // Only Esc in a replay closes the page's session: the program ends, as
    // Esc on the title screen ends it.
    if (session_.pump(sink)) throw QuitRequested{};
    show_replay_title();
}

// Where the recording is, in the page's title, a few times a second.
void WebMachine::show_replay_title() {
    if (!session_.replaying()) return;
    const double now_ms = emscripten_get_now();
    if (title_wall_ms_ >= 0 && now_ms - title_wall_ms_ < replay_title_every_ms) return;
    title_wall_ms_ = now_ms;
    const std::string title = session_.replay_title();
    if (title == title_) return;
    title_ = title;
    veklija_page_replay_title(title.c_str());
}

void WebMachine::back_in_sight() {
    EmulatedPc& p = pc();
    whole_next_ = true;
    if (!p.graphics_mode) return;
    FrameView frame;
    frame.pixels = p.video.pixels.data();
    frame.palette = &p.video.palette;
    frame.pointer_x = p.mouse.x();
    frame.pointer_y = p.mouse.y();
    frame.pointer_visible = p.mouse.pointer_visible();
    present(frame);
    title_wall_ms_ = -1;
}

// A pause shows in the title at once: while frozen nothing pumps.
void WebMachine::frozen_changed(bool, std::uint64_t) {
    title_wall_ms_ = -1;
    show_replay_title();
}

void WebMachine::silence() { veklija_page_tone(static_cast<double>(session_.now_us()), 0); }

void WebMachine::set_tone(std::uint64_t at_us, double hz) {
    if (session_.in_sight()) veklija_page_tone(static_cast<double>(at_us), hz);
}

void WebMachine::report_clock() {
    veklija_page_clock(static_cast<double>(session_.now_us()) / 1000.0, static_cast<double>(frames_waited_));
}

void WebMachine::wait_until(std::uint64_t deadline_us) {
    session_.wait_until(deadline_us);
    // A wait that ends on a frame's first moment is the game waiting for
    // that frame: the page counts them as ticks.
    const std::int64_t frame = frame_at(session_.now_us());
    if (session_.now_us() == frame_start_us(frame) && frame != last_frame_waited_) {
        last_frame_waited_ = frame;
        ++frames_waited_;
    }
    report_clock();
}

void WebMachine::idle(std::uint64_t frame_boundary_us) {
    session_.idle(frame_boundary_us, config_.idle_quantum_us);
    report_clock();
}

std::uint32_t WebMachine::wall_seconds() {
    if (seed_) return *seed_;
    // A script's time of day is its own; the page's runs with the PC's clock, as the desktop's does.
    if (scripted_ && !config_.wall_clock_runs) return config_.wall_seconds;
    const std::uint64_t start = scripted_ ? config_.wall_start_us : wall_start_us_;
    return static_cast<std::uint32_t>((start + session_.now_us()) / 1000000u);
}

std::uint64_t WebMachine::wall_us() { return static_cast<std::uint64_t>(emscripten_get_now() * 1000.0); }

bool WebMachine::sleep_until(std::uint64_t wall_us) {
    // The page sleeps whole milliseconds, rounded up: never short of the moment.
    const std::uint64_t now = this->wall_us();
    int ms = wall_us > now ? static_cast<int>((wall_us - now + 999) / 1000) : 0;
    // A replay's title moves on while the game sleeps until the recording's next key.
    const bool title_moves = session_.replaying() && session_.in_sight() && !session_.frozen();
    if (title_moves) ms = std::min(ms, static_cast<int>(replay_title_every_ms));
    const bool input = veklija_page_sleep(ms) == 1;
    if (title_moves) show_replay_title();
    // Input that came during the sleep is stamped now, on the moment it
    // arrived, before the game's next platform call.
    take_events();
    return input;
}

void WebMachine::look_at_presence(WindowPresence& presence) { presence.hidden = veklija_page_hidden() != 0; }
