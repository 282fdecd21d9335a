#include "platform/live/live_session.h"

#include <utility>

#include "platform/pc/emulated_pc.h"

LiveSession::LiveSession(LiveHost& host) : host_(host), clock_(*this) {}

void LiveSession::set_observer(LiveObserver* observer) {
    observer_ = observer;
    clock_.set_observer(observer);
}

void LiveSession::replay(InputTimeline input, bool ends_session) {
    replay_ = std::move(input);
    replay_ends_session_ = ends_session;
}

void LiveSession::idle(std::uint64_t frame_boundary_us, std::uint64_t quantum_us) {
    // The skip counts polls of the usual quantum; a script's own quantum
    // idles as it says. A replay is read as the clock comes to it, so its
    // next moment is not known ahead: it idles as it always did.
    if (quantum_us == idle_quantum_us && !replay_ && only_polling() && !frozen()) {
        clock_.idle_until_input(frame_origin_us(), [this] { return next_input_us(); });
        return;
    }
    const std::optional<std::uint64_t> input = next_input_us();
    clock_.idle(frame_boundary_us, quantum_us, !input || *input > frame_boundary_us);
}

std::optional<std::uint64_t> LiveSession::next_input_us() const {
    std::optional<std::uint64_t> next;
    if (!live_.empty()) next = live_.next_time_us();
    // A close the session passes by is no input to wait for.
    if (replay_ && !replay_->empty() && (replay_ends_session_ || !replay_->next_is_close())) {
        const std::uint64_t t = replay_->next_time_us();
        if (!next || t < *next) next = t;
    }
    return next;
}

bool LiveSession::pump(InputSink& sink) {
    if (ended_) return true;
    const std::uint64_t now = clock_.now_us();
    // Input read from here on is stamped after this call: never in the
    // past of a call the program has already made.
    stamper_.platform_call_at(now);
    host_.take_events();
    auto on_delivered = [this, &sink](const TimedInput& e, bool kept) { delivered(e, kept, sink); };
    bool close = live_.deliver(now, sink, on_delivered);
    if (!close && replay_) {
        if (replay_ends_session_) {
            close = replay_->deliver(now, sink, on_delivered);
        } else {
            // The recording's close is passed by: what stays undelivered
            // behind it is nothing (a script's close is its last line).
            replay_->deliver(now, sink, [&](const TimedInput& e, bool kept) {
                if (e.kind != TimedInput::Kind::close) delivered(e, kept, sink);
            });
        }
    }
    if (close) {
        ended_ = true;
        return true;
    }
    if (recorder_ != nullptr) recorder_->time_passes(now);
    return false;
}

void LiveSession::delivered(const TimedInput& e, bool kept, const InputSink& sink) {
    if (observer_ != nullptr) observer_->delivered(e, kept, sink, host_.wall_us());
    if (recorder_ == nullptr) return;
    if (e.kind == TimedInput::Kind::close) recorder_->finish(e.time_us);
    else recorder_->input(e);
}

void LiveSession::presented() {
    if (observer_ == nullptr) return;
    const std::uint64_t frame_start = frame_start_us(frame_at(clock_.now_us()));
    observer_->presented(clock_.pacer().wall_for(frame_start), host_.wall_us());
}

void LiveSession::host_input(TimedInput e, std::uint64_t arrived_wall_us) {
    // In a replay the player's own input only closes the window.
    if (replay_ && e.kind != TimedInput::Kind::close) return;
    const Pacer& pacer = clock_.pacer();
    // While frozen the wall maps nowhere yet: the input waits for the thaw.
    e.time_us = stamper_.stamp(pacer, pacer.frozen() ? pacer.wall_for(clock_.now_us()) : arrived_wall_us);
    e.arrived_wall_us = arrived_wall_us;
    live_.add(std::move(e));
}

void LiveSession::close() {
    if (close_queued_) return;
    close_queued_ = true;
    presence_changed();  // a frozen game thaws to be closed
    TimedInput e;
    e.kind = TimedInput::Kind::close;
    host_input(std::move(e));
}

void LiveSession::presence_changed() {
    presence_.closing = close_queued_;
    const bool freeze = presence_.freezes();
    if (freeze == frozen()) return;
    const std::uint64_t wall = host_.wall_us();
    if (freeze) clock_.freeze(wall);
    else clock_.thaw(wall);
    host_.frozen_changed(freeze, wall);
}

bool LiveSession::holds_still() {
    host_.look_at_presence(presence_);
    presence_changed();
    return frozen();
}
