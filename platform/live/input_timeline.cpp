/*
 * Holds timed input in order and hands it to the PC's keyboard and mouse once the clock has
 * reached it. InputSchedule adds events at its cursor's time, add keeps the times from going back,
 * and deliver empties the queue from the front. A feed can top up the queue during delivery, so a
 * long script need not be held whole.
 */
#include "platform/live/input_timeline.h"

#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/virtual_clock.h"

void InputTimeline::add(TimedInput e) {
    // With the last event at 500, one stamped 400 becomes 500. The last time outlives delivery, so
    // this holds for an emptied queue too.
    if (e.time_us < last_time_us_) e.time_us = last_time_us_;
    last_time_us_ = e.time_us;
    events_.push_back(std::move(e));
}

bool InputTimeline::deliver(std::uint64_t now_us, InputSink& sink, const Delivered& delivered) {
    for (;;) {
        // The feed is asked again while everything held is due.
        if (feed_ && (events_.empty() || events_.back().time_us <= now_us)) feed_(now_us, *this);
        if (events_.empty() || events_.front().time_us > now_us) return false;
        while (!events_.empty() && events_.front().time_us <= now_us) {
            // The close stays at the front, so a later call reaches it again and answers true
            // again.
            if (events_.front().kind == TimedInput::Kind::close) {
                if (delivered) delivered(events_.front(), true);
                return true;
            }
            // Taken off the queue before it runs, so an action that adds events finds itself
            // already gone.
            const TimedInput e = std::move(events_.front());
            events_.pop_front();
            bool kept = true;
            switch (e.kind) {
            case TimedInput::Kind::key: kept = sink.keys.push_key(static_cast<std::uint8_t>(e.a)); break;
            case TimedInput::Kind::extended: kept = sink.keys.push_extended(static_cast<std::uint8_t>(e.a)); break;
            case TimedInput::Kind::move: sink.mouse.host_moved(e.a, e.b); break;
            case TimedInput::Kind::buttons: sink.mouse.host_buttons(static_cast<std::uint16_t>(e.a)); break;
            case TimedInput::Kind::action:
                if (e.action) e.action();
                break;
            case TimedInput::Kind::close: break;
            }
            if (delivered) delivered(e, kept);
        }
    }
}

std::optional<std::uint64_t> InputTimeline::earliest_to_come() const {
    // The horizon matters only when nothing is held: add never places a later event before a held
    // one.
    if (!events_.empty()) return events_.front().time_us;
    if (horizon_) return horizon_();
    return std::nullopt;
}

std::size_t InputTimeline::undelivered() const {
    std::size_t n = 0;
    for (const TimedInput& e : events_) {
        if (e.kind != TimedInput::Kind::close) ++n;
    }
    return n;
}

void InputSchedule::wait_frames(std::int64_t frames) {
    // Land on exact frame starts so that "wait 1" is always the next frame.
    const auto frame = static_cast<std::int64_t>(frame_index(cursor_us_));
    // From anywhere inside frame 5, a wait of 2 lands on the start of frame 7. A negative count
    // stops at frame 0.
    const std::int64_t target = frame + frames;
    cursor_us_ = frame_offset_us(static_cast<std::uint64_t>(target > 0 ? target : 0));
}

// The cursor is left at the release, so what follows a click comes after it.
void InputSchedule::click(int x, int y) {
    move(x, y);
    press();
    wait_frames(2);
    release();
}

void InputSchedule::call(std::function<void()> action) {
    TimedInput e;
    e.time_us = cursor_us_;
    e.kind = TimedInput::Kind::action;
    e.action = std::move(action);
    timeline_.add(std::move(e));
}

void InputSchedule::add(TimedInput::Kind kind, int a, int b) {
    TimedInput e;
    e.time_us = cursor_us_;
    e.kind = kind;
    e.a = a;
    e.b = b;
    timeline_.add(std::move(e));
}
