#include "platform/web/web_machine.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <string>

#include "platform/emulated_pc.h"
#include "platform/headless/state_dump.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/pointer_arrow.h"
#include "platform/web/page_bindings.h"

namespace {

// A press is held for at least two frames before its release reaches the
// game, as a click of the headless runner is: a tap on a touch screen goes
// down and up within one frame, and a game that polls once a tick would
// never see it.
constexpr std::uint64_t shortest_press_us = 2 * 1000000 / frame_rate_hz + 1;

// Video memory as RGBA bytes (ImageData's order) through the palette.
void to_rgba(const std::uint8_t* pixels, const std::array<std::uint8_t, 16>& palette, std::uint32_t* out) {
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = ega_to_rgb(palette[i]);
        colours[i] = 0xFF000000u | ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
    }
    for (int i = 0; i < screen_width * screen_height; ++i) out[i] = colours[pixels[i] & 15];
}

HeadlessConfig config_for(const WebSetup& setup) {
    HeadlessConfig config;
    if (setup.script) config = setup.script->config;
    else config.mouse_buttons = 3;
    return config;
}

}  // namespace

WebMachine::WebMachine(WebSetup setup)
    : config_(config_for(setup)),
      seed_(setup.seed),
      state_members_(std::move(setup.state_members)),
      clock_(*this, config_.idle_quantum_us),
      picture_(static_cast<std::size_t>(screen_width) * screen_height) {
    if (setup.script) schedule_script(*setup.script);
}

void WebMachine::schedule_script(const Script& script) {
    scripted_ = std::make_unique<HeadlessMachine>(config_);
    HeadlessMachine& m = *scripted_;
    using Kind = ScriptCommand::Kind;
    for (const ScriptCommand& c : script.commands) {
        switch (c.kind) {
        case Kind::wait: m.wait_frames(c.a); break;
        case Kind::key: m.key(static_cast<std::uint8_t>(c.a)); break;
        case Kind::extended: m.extended(static_cast<std::uint8_t>(c.a)); break;
        case Kind::move: m.move(static_cast<int>(c.a), static_cast<int>(c.b)); break;
        case Kind::buttons: m.press(static_cast<std::uint16_t>(c.a)); break;
        case Kind::click: m.click(static_cast<int>(c.a), static_cast<int>(c.b)); break;
        case Kind::shot:
            m.call([this, name = c.path] {
                to_rgba(pc().video.pixels.data(), pc().video.palette, picture_.data());
                veklija_page_shot(name.c_str(), reinterpret_cast<const std::uint8_t*>(picture_.data()));
            });
            break;
        case Kind::state:
            m.call([this, name = c.path] {
                const std::string above = state_members_ ? state_members_() : std::string{};
                const std::string json = json_object({platform_state_members(now_us()), above});
                veklija_page_state(name.c_str(), json.c_str());
            });
            break;
        }
    }
    // Unlike the runner, the page does not close after the script: the
    // program goes on for whoever watches.
}

void WebMachine::present(const FrameView& frame) {
    if (frame.pixels == nullptr || frame.palette == nullptr) return;
    to_rgba(frame.pixels, *frame.palette, picture_.data());
    if (frame.pointer_visible) draw_pointer_arrow(picture_.data(), frame.pointer_x, frame.pointer_y, 0xFF000000u, 0xFFFFFFFFu);
    veklija_page_present(reinterpret_cast<const std::uint8_t*>(picture_.data()), frame.pointer_x, frame.pointer_y,
                         frame.pointer_visible ? 1 : 0);
}

void WebMachine::take_page_events() {
    int fields[3] = {0, 0, 0};
    double arrived_ms = 0;
    while (veklija_page_take_input(fields, &arrived_ms) != 0) {
        if (scripted_) continue;  // a scripted run takes the script's input only
        HostEvent e{clock_.virtual_at(arrived_ms), static_cast<PageEvent>(fields[0]), fields[1], fields[2]};
        // Never before an event already waiting: the order is the player's.
        if (!pending_.empty()) e.at_us = std::max(e.at_us, pending_.back().at_us);
        pending_.push_back(e);
    }
}

void WebMachine::deliver(const HostEvent& e, InputSink& sink) {
    switch (e.kind) {
    case PageEvent::key: sink.keys.push_key(static_cast<std::uint8_t>(e.a)); break;
    case PageEvent::extended_key: sink.keys.push_extended(static_cast<std::uint8_t>(e.a)); break;
    case PageEvent::pointer: sink.mouse.host_moved(e.a, e.b); break;
    case PageEvent::buttons: {
        const auto buttons = static_cast<std::uint16_t>(e.a);
        if ((buttons & ~buttons_) != 0) pressed_at_us_ = e.at_us;
        buttons_ = buttons;
        sink.mouse.host_buttons(buttons);
        break;
    }
    }
}

std::uint64_t WebMachine::due_us(const HostEvent& e) const {
    const bool releases = e.kind == PageEvent::buttons && (static_cast<std::uint16_t>(e.a) & buttons_) != buttons_;
    return releases ? std::max(e.at_us, pressed_at_us_ + shortest_press_us) : e.at_us;
}

std::uint64_t WebMachine::next_due_us() const {
    return pending_.empty() ? std::numeric_limits<std::uint64_t>::max() : due_us(pending_.front());
}

void WebMachine::pump(InputSink& sink) {
    take_page_events();
    if (scripted_) {
        scripted_->wait_until(clock_.now_us());
        scripted_->pump(sink);
        return;
    }
    while (!pending_.empty() && due_us(pending_.front()) <= clock_.now_us()) {
        deliver(pending_.front(), sink);
        pending_.pop_front();
    }
}

void WebMachine::set_tone(std::uint64_t at_us, double hz) { veklija_page_tone(static_cast<double>(at_us), hz); }

void WebMachine::report_clock() {
    veklija_page_clock(static_cast<double>(clock_.now_us()) / 1000.0, static_cast<double>(frames_waited_));
}

void WebMachine::wait_until(std::uint64_t deadline_us) {
    // Input held back (a release kept for its press's two frames) ends the
    // wait when it falls due, as input arriving does.
    clock_.wait_until(std::min(deadline_us, next_due_us()), !scripted_);
    // A wait that ends on a frame's first moment is the game waiting for
    // that frame: the page counts them as ticks.
    const std::int64_t frame = frame_at(clock_.now_us());
    if (clock_.now_us() == frame_start_us(frame) && frame != last_frame_waited_) {
        last_frame_waited_ = frame;
        ++frames_waited_;
    }
    report_clock();
}

void WebMachine::idle(std::uint64_t frame_boundary_us) {
    clock_.idle(std::min(frame_boundary_us, next_due_us()), !scripted_);
    report_clock();
}

std::uint32_t WebMachine::wall_seconds() {
    if (seed_) return *seed_;
    if (scripted_) return config_.wall_seconds;
    return static_cast<std::uint32_t>(std::time(nullptr));
}

double WebMachine::wall_ms() { return emscripten_get_now(); }

PacingHost::Woken WebMachine::sleep_ms(int ms) {
    switch (veklija_page_sleep(ms)) {
    case 1: return Woken::input;
    case 2: return Woken::visibility;
    default: return Woken::timeout;
    }
}

bool WebMachine::page_hidden() { return veklija_page_hidden() != 0; }
