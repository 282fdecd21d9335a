#include "platform/headless/headless_machine.h"

#include <algorithm>

#include "platform/emulated_pc.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"

HeadlessMachine::HeadlessMachine(HeadlessConfig config) : config_(config) {}

void HeadlessMachine::wait_frames(std::int64_t frames) {
    // Land on exact frame starts so that "wait 1" is always the next frame.
    const auto frame = static_cast<std::int64_t>(cursor_us_ * frame_rate_hz / 1000000u);
    const auto target = static_cast<std::uint64_t>(std::max<std::int64_t>(frame + frames, 0));
    cursor_us_ = (target * 1000000u + frame_rate_hz - 1) / frame_rate_hz;
}

void HeadlessMachine::schedule(Event e) {
    e.time_us = cursor_us_;
    // Events are added in cursor order, which never goes back.
    events_.push_back(std::move(e));
}

void HeadlessMachine::key(std::uint8_t code) { schedule({0, Kind::key, code, 0, {}}); }
void HeadlessMachine::extended(std::uint8_t scan_code) { schedule({0, Kind::extended, scan_code, 0, {}}); }
void HeadlessMachine::move(int x, int y) { schedule({0, Kind::move, x, y, {}}); }
void HeadlessMachine::press(std::uint16_t buttons) { schedule({0, Kind::buttons, buttons, 0, {}}); }
void HeadlessMachine::release() { schedule({0, Kind::buttons, 0, 0, {}}); }

void HeadlessMachine::click(int x, int y) {
    move(x, y);
    press();
    wait_frames(2);
    release();
}

void HeadlessMachine::call(std::function<void()> action) { schedule({0, Kind::action, 0, 0, std::move(action)}); }
void HeadlessMachine::close() { schedule({0, Kind::close, 0, 0, {}}); }

void HeadlessMachine::present(const FrameView&) {
    ++presents_;
    present_times_.push_back(now_us_);
}

void HeadlessMachine::pump(InputSink& sink) {
    if (quitting_) throw QuitRequested{};
    if (config_.time_limit_us != 0 && now_us_ > config_.time_limit_us) throw HeadlessTimeLimit{now_us_};
    // Virtual time only moves when the program waits or idles. A loop that
    // polls without ever idling would stop the clock for good; after a
    // million calls at one instant, move it on as an idle poll would.
    if (now_us_ == last_pump_us_) {
        if (++pumps_at_same_time_ >= 1000000u) {
            ++stalls_;
            pumps_at_same_time_ = 0;
            const std::uint64_t frame = now_us_ * frame_rate_hz / 1000000u;
            idle(((frame + 1) * 1000000u + frame_rate_hz - 1) / frame_rate_hz);
        }
    } else {
        last_pump_us_ = now_us_;
        pumps_at_same_time_ = 0;
    }
    while (next_ < events_.size() && events_[next_].time_us <= now_us_) {
        Event& e = events_[next_++];
        switch (e.kind) {
        case Kind::key: sink.keys.push_key(static_cast<std::uint8_t>(e.a)); break;
        case Kind::extended: sink.keys.push_extended(static_cast<std::uint8_t>(e.a)); break;
        case Kind::move: sink.mouse.host_moved(e.a, e.b); break;
        case Kind::buttons: sink.mouse.host_buttons(static_cast<std::uint16_t>(e.a)); break;
        case Kind::action:
            if (e.action) e.action();
            break;
        case Kind::close: quitting_ = true; throw QuitRequested{};
        }
    }
}

void HeadlessMachine::warp_pointer(int x, int y) { warps_.emplace_back(x, y); }

void HeadlessMachine::wait_until(std::uint64_t deadline_us) { now_us_ = std::max(now_us_, deadline_us); }

void HeadlessMachine::idle(std::uint64_t frame_boundary_us) {
    ++idles_;
    now_us_ = std::max(now_us_ + 1, std::min(now_us_ + config_.idle_quantum_us, frame_boundary_us));
}

std::uint32_t HeadlessMachine::wall_seconds() { return config_.wall_seconds; }

std::size_t HeadlessMachine::undelivered() const {
    std::size_t n = 0;
    for (std::size_t i = next_; i < events_.size(); ++i) {
        if (events_[i].kind != Kind::close) ++n;
    }
    return n;
}
