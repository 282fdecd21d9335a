#pragma once
// Input on the virtual timeline: each event has its virtual time and reaches
// the PC at the first platform call at or after it, in order. The headless
// machine fills it from a script, the desktop from host input stamped on
// arrival (or from a recording it replays); both deliver it the same way.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "platform/pc/machine.h"

struct TimedInput {
    enum class Kind { key, extended, move, buttons, action, close };
    std::uint64_t time_us = 0;
    Kind kind = Kind::key;
    int a = 0;  // code, scan code, x or button mask
    int b = 0;  // y
    std::function<void()> action;
    std::uint64_t arrived_wall_us = 0;  // host input: when it arrived, on the machine's wall clock
};

class InputTimeline {
public:
    // Adds an event; one earlier than the last one added is moved up to it,
    // so the timeline never goes back.
    void add(TimedInput e);
    // Hands every event due at now_us to the sink (running actions); answers
    // whether a close was reached (it and what follows stay undelivered).
    // `delivered` sees each event as it is handed over, and whether the
    // keyboard buffer kept a key (false when it was full).
    using Delivered = std::function<void(const TimedInput&, bool kept)>;
    // What is delivered is let go at once, so the timeline holds only what
    // is still to come, however long the session.
    bool deliver(std::uint64_t now_us, InputSink& sink, const Delivered& delivered = {});
    bool empty() const { return events_.empty(); }
    // The moment of the next event to deliver (a close too); call when not empty().
    std::uint64_t next_time_us() const { return events_.front().time_us; }
    bool next_is_close() const { return events_.front().kind == TimedInput::Kind::close; }
    // Events not yet delivered, a close not counted.
    std::size_t undelivered() const;
    std::size_t held() const { return events_.size(); }
    std::uint64_t last_time_us() const { return last_time_us_; }
    // Called in each delivery with its moment, to add some of what is due by
    // then (a script read as the clock comes to it) to the timeline it is
    // handed, so a timeline may be moved with its feed. It may add a piece
    // at a time: the delivery asks again while all it holds is due, so the
    // timeline holds a piece, however much is due at once.
    using Feed = std::function<void(std::uint64_t now_us, InputTimeline& timeline)>;
    void set_feed(Feed feed) { feed_ = std::move(feed); }
    // Where a feed has read up to: nothing it adds later comes before that
    // moment; none once it has nothing more to add.
    using Horizon = std::function<std::optional<std::uint64_t>()>;
    void set_horizon(Horizon horizon) { horizon_ = std::move(horizon); }
    // The earliest moment an event still to come can have: the next one's,
    // else the feed's horizon; none when nothing more can come.
    std::optional<std::uint64_t> earliest_to_come() const;

private:
    std::deque<TimedInput> events_;
    std::uint64_t last_time_us_ = 0;
    Feed feed_;
    Horizon horizon_;
};

// A cursor in time over a timeline, as a script writes it: everything is
// added at the cursor's time; only the cursor's moves change that time.
class InputSchedule {
public:
    explicit InputSchedule(InputTimeline& timeline, std::uint64_t cursor_us = 0)
        : timeline_(timeline), cursor_us_(cursor_us) {}
    std::uint64_t cursor_us() const { return cursor_us_; }
    void wait_frames(std::int64_t frames);  // to the start of the frame that many on
    void wait_us(std::uint64_t us) { cursor_us_ += us; }
    void at_us(std::uint64_t us) { cursor_us_ = us > cursor_us_ ? us : cursor_us_; }  // never back
    void key(std::uint8_t code) { add(TimedInput::Kind::key, code); }
    void extended(std::uint8_t scan_code) { add(TimedInput::Kind::extended, scan_code); }
    void move(int x, int y) { add(TimedInput::Kind::move, x, y); }
    void press(std::uint16_t buttons = 1) { add(TimedInput::Kind::buttons, buttons); }
    void release() { add(TimedInput::Kind::buttons, 0); }
    void click(int x, int y);  // move, press, 2 frames, release
    void call(std::function<void()> action);
    void close() { add(TimedInput::Kind::close); }

private:
    void add(TimedInput::Kind kind, int a = 0, int b = 0);
    InputTimeline& timeline_;
    std::uint64_t cursor_us_ = 0;
};
