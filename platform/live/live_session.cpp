#include "platform/live/live_session.h"

#include <algorithm>
#include <utility>

#include "platform/pc/emulated_pc.h"

LiveSession::LiveSession(LiveHost& host) : host_(host), clock_(*this) {}

void LiveSession::set_observer(LiveObserver* observer) {
    observer_ = observer;
    clock_.set_observer(observer);
}

void LiveSession::replay(InputTimeline input, bool ends_session, std::uint64_t length_us) {
    controls_.start(length_us != 0 ? length_us : input.last_time_us());
    replay_ = std::move(input);
    replay_ends_session_ = ends_session;
}

void LiveSession::wait_until(std::uint64_t deadline_us) {
    if (before_moving_to(deadline_us)) clock_.run_unpaced_to(deadline_us);
    else clock_.wait_until(deadline_us);
}

void LiveSession::idle(std::uint64_t frame_boundary_us, std::uint64_t quantum_us) {
    // Unseen, an empty poll takes its quantum and no wall time.
    if (before_moving_to(frame_boundary_us)) {
        clock_.idle_unpaced(frame_boundary_us, quantum_us);
        return;
    }
    // The skip counts polls of the usual quantum; a script's own quantum
    // idles as it says. A replay sleeps until its next event, or until
    // where its reading stands when nothing read is left.
    if (quantum_us == idle_quantum_us && only_polling() && !frozen()) {
        // A replay begun or ended while asleep (a recording dropped on the
        // window or the page), or one started again, ends the sleep: the
        // next poll takes it from there.
        const bool replaying_now = replay_.has_value();
        clock_.idle_until_input(frame_origin_us(), [this, replaying_now]() -> std::optional<std::uint64_t> {
            if (replay_.has_value() != replaying_now || restart_pending_ || !in_sight_) return clock_.now_us();
            return next_input_us(true);
        });
        return;
    }
    // Just after a key or a button reached the game, it is about to answer
    // it (a new screen, a move): the next few polls sleep only to their
    // own moment, not on to the frame boundary, or the answer would wait
    // for the next frame.
    const bool answering = idles_after_press_ > 0;
    if (answering) --idles_after_press_;
    const std::optional<std::uint64_t> input = next_input_us();
    clock_.idle(frame_boundary_us, quantum_us, !answering && (!input || *input > frame_boundary_us));
}

std::optional<std::uint64_t> LiveSession::next_input_us(bool unread_too) const {
    std::optional<std::uint64_t> next;
    if (!live_.empty()) next = live_.next_time_us();
    if (!replay_) return next;
    // A close the session passes by is no input to wait for.
    std::optional<std::uint64_t> t;
    if (!replay_->empty()) {
        if (replay_ends_session_ || !replay_->next_is_close()) t = replay_->next_time_us();
    } else if (unread_too) {
        t = replay_->earliest_to_come();
    }
    if (t && (!next || *t < *next)) next = t;
    return next;
}

bool LiveSession::before_moving_to(std::uint64_t target_us) {
    if (restart_pending_) restart_from_the_start();
    if (!replaying()) return false;
    if (controls_.unseen(target_us)) return true;
    if (!in_sight_) {
        in_sight_ = true;
        clock_.restart();
        host_.back_in_sight();
        presence_changed();  // a pause asked for while unseen holds from here
    }
    return false;
}

void LiveSession::replay_key(ReplayControl::Key key) {
    if (!replaying()) return;
    const ReplayControl::Action a = controls_.press(key, clock_.now_us());
    if (a.end) {
        close();
        return;
    }
    if (a.speed_changed) clock_.set_speed(controls_.speed());
    if (a.restart) restart_pending_ = true;
    if (a.unseen_to_us != 0) in_sight_ = false;
    presence_changed();
}

void LiveSession::restart_from_the_start() {
    restart_pending_ = false;
    clock_.reset();
    clock_.set_speed(controls_.speed());
    stamper_ = InputStamper{};
    live_ = InputTimeline{};
    // Read again from its start: no copy of it is kept.
    InputTimeline again;
    host_.replay_from_start(again);
    replay_ = std::move(again);
    controls_.restarted();
    ended_ = false;
    in_sight_ = !controls_.unseen(0);
    host_.replay_restarted();
    throw RestartRequested{};
}

bool LiveSession::pump(InputSink& sink) {
    if (ended_) return true;
    if (restart_pending_ && !close_queued_) restart_from_the_start();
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
    if (e.kind == TimedInput::Kind::key || e.kind == TimedInput::Kind::extended || e.kind == TimedInput::Kind::buttons)
        idles_after_press_ = idles_answering_a_press;
    if (observer_ != nullptr) observer_->delivered(e, kept, sink, host_.wall_us());
    if (recorder_ == nullptr) return;
    if (e.kind == TimedInput::Kind::close) recorder_->finish(e.time_us);
    else recorder_->input(e);
}

std::uint64_t LiveSession::replay_position_us() const {
    // Asleep in a loop that only polls, the clock stands at the last call
    // while the wall goes on: the recording is where the wall has come to.
    std::uint64_t at = clock_.now_us();
    const Pacer& pacer = clock_.pacer();
    if (const std::optional<std::uint64_t> asleep = clock_.asleep_for_us(); asleep && in_sight_ && !pacer.frozen()) {
        const std::uint64_t walled = std::min(pacer.virtual_at(host_.wall_us()), *asleep);
        at = std::max(at, walled);
    }
    return controls_.position(at);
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
    e.time_us = stamper_.stamp(pacer, pacer.frozen() ? pacer.wall_for(clock_.now_us()) : arrived_wall_us,
                               clock_.asleep_for_us());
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
    const bool freeze = presence_.freezes() || paused();
    if (freeze == frozen()) return;
    const std::uint64_t wall = host_.wall_us();
    if (freeze) clock_.freeze(wall);
    else clock_.thaw(wall);
    host_.frozen_changed(freeze, wall);
}

bool LiveSession::holds_still() {
    // A key pressed in a pause: the start again, or a jump run unseen (the
    // pause holds again once it is done).
    if (restart_pending_ && !close_queued_) restart_from_the_start();
    host_.look_at_presence(presence_);
    presence_changed();
    return frozen();
}
