#pragma once
// The machine-independent half of a live session, as the desktop, the page
// and any later machine run it: the PC's virtual clock paced against the
// host's wall (PacedClock), host input stamped on arrival onto a timeline
// and delivered at the first platform call at or after its moment, a
// replay's input in place of the player's, the delivered input handed to a
// recorder, and the game held still while its window is out of sight.
//
// A host supplies only what is its own (LiveHost): its wall clock, a sleep
// until a deadline or an input, reading its events (at every platform call
// and during sleeps, handing them to the session), and what it does when the
// game freezes or thaws (the desktop silences its speaker). Presenting
// frames and playing tones stay the host's; the session tells it where a
// virtual moment lies on the wall (pacer()).
//
//   machine call          session
//   pump(sink)         -> pump(sink): true once the session has closed
//   wait_until(t)      -> wait_until(t)
//   idle(boundary)     -> idle(boundary, quantum)
//   now_us()           -> now_us()
//   present(frame)     -> presented() after the host has shown it (statistics)

#include <cstdint>
#include <optional>
#include <string>

#include "platform/live/input_timeline.h"
#include "platform/live/pacing.h"
#include "platform/live/replay_control.h"
#include "platform/pc/machine.h"

// What a live machine's host does.
class LiveHost {
public:
    virtual ~LiveHost() = default;
    // The host's wall clock, microseconds.
    virtual std::uint64_t wall_us() = 0;
    // Sleeps until the wall reaches wall_us, or less, reading the host's
    // events as they come: answers true when host input arrived and ended
    // the sleep. A change of the window's presence also ends it.
    virtual bool sleep_until(std::uint64_t wall_us) = 0;
    // Reads the host's events, handing input to the session (host_input,
    // close) and window changes to its presence. Called at every platform
    // call, before the input due is delivered.
    virtual void take_events() = 0;
    // The window's state, looked at whenever the clock is about to pass a
    // moment (the page reads whether it is hidden here; the desktop keeps
    // the presence up to date from its events instead).
    virtual void look_at_presence(WindowPresence&) {}
    // The game froze (true) or thawed at wall_us.
    virtual void frozen_changed(bool, std::uint64_t /*wall_us*/) {}
    // A recording ran unseen to the moment a player jumped to: the host
    // shows the PC's picture as it is now and sounds its speaker again.
    virtual void back_in_sight() {}
    // A recording is run again from its start: the speaker falls silent.
    virtual void replay_restarted() {}
    // The recording's input from its start again, on `input` (the stream
    // it is read from attached again): the session keeps no copy of it, so
    // memory stays the same however long it is. false: it cannot be read
    // again, and nothing more of it plays.
    virtual bool replay_from_start(InputTimeline& /*input*/) { return false; }
};

// Where delivered input goes to be written down: the recorder (the script
// format's ScriptRecorder) sees each input as the PC received it, the
// passing of time, and the session's end.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    virtual void input(const TimedInput& e) = 0;
    virtual void time_passes(std::uint64_t now_us) = 0;
    virtual void finish(std::uint64_t end_us) = 0;
};

// What a session can tell about a run, for a machine's statistics: the
// paced clock's lag, drops and ticks, every input delivered, every present.
class LiveObserver : public PaceObserver {
public:
    // `e` reached the PC (a key `kept` unless the buffer was full) at wall_us.
    virtual void delivered(const TimedInput& /*e*/, bool /*kept*/, const InputSink&, std::uint64_t /*wall_us*/) {}
    // A picture of the frame that began at frame_wall_us was up at wall_us.
    virtual void presented(std::uint64_t /*frame_wall_us*/, std::uint64_t /*wall_us*/) {}
};

class LiveSession : private PacingHost {
public:
    explicit LiveSession(LiveHost& host);
    LiveSession(const LiveSession&) = delete;
    LiveSession& operator=(const LiveSession&) = delete;

    // --- set-up ------------------------------------------------------------------
    void set_observer(LiveObserver* observer);
    void record_to(InputRecorder* recorder) { recorder_ = recorder; }
    // Plays `input` (a recording or a script, laid out on a timeline) in
    // place of the player's: the host's input is then ignored, all but a
    // close. `ends_session`: the recording's close closes the session (the
    // desktop's --replay); otherwise it is passed by and the program goes on
    // (the page runs on after its script for whoever watches).
    // `length_us`: where the recording's close is, for its controls (0: the
    // timeline's last moment).
    void replay(InputTimeline input, bool ends_session, std::uint64_t length_us = 0);
    // A player that wants the game to play on behind other windows.
    void keep_running(bool on) { presence_.keep_running = on; }

    // --- the machine's calls --------------------------------------------------------
    std::uint64_t now_us() const { return clock_.now_us(); }
    void wait_until(std::uint64_t deadline_us);
    // An empty poll. In a loop that only polls input (only_polling()) the
    // host sleeps until the next input and the clock skips to it
    // (PacedClock::idle_until_input); else the poll moves the clock a
    // quantum and the host sleeps on to the frame boundary, unless input is
    // already queued before it.
    void idle(std::uint64_t frame_boundary_us, std::uint64_t quantum_us = idle_quantum_us);
    // Reads the host's events and delivers the input due. Answers true once
    // the session has reached its close (and on every call after).
    bool pump(InputSink& sink);
    // The current virtual moment is due now: the wall's time until here
    // (bringing a window up) was not the game's.
    void restart_pacing() { clock_.restart(); }
    // The host has shown a picture: the frame-present statistics.
    void presented();
    const Pacer& pacer() const { return clock_.pacer(); }

    // --- the host's input and window ------------------------------------------------
    // Host input that arrived at arrived_wall_us, stamped onto the timeline
    // (ignored in a replay). A host reports a change only (a move to where
    // the pointer is, buttons as they are, may repeat).
    void host_input(TimedInput e, std::uint64_t arrived_wall_us);
    void host_input(TimedInput e) { host_input(std::move(e), host_.wall_us()); }
    // The player closes the window (once; a frozen game thaws to be closed).
    void close();
    bool closing() const { return close_queued_; }
    // The window's state: after changing it, call presence_changed, which
    // freezes or thaws the game at once.
    WindowPresence& presence() { return presence_; }
    void presence_changed();
    bool frozen() const { return clock_.pacer().frozen(); }

    // --- replay controls ---------------------------------------------------------------
    // A player watching the recording: pause, speed, 10 s on and back, the
    // start again, the end (platform/live/replay_control.h). A jump back or
    // to the start throws RestartRequested out of the next platform call,
    // with the clock and the input back at the start; main boots the PC
    // again. The end closes the session as a closed window does.
    void replay_key(ReplayControl::Key key);
    // The recording to be played again from its start (a new one loaded).
    void restart_replay() { restart_pending_ = replaying(); }
    // Whether frames and tones are for the player: not while a recording
    // runs unseen to a moment.
    bool in_sight() const { return in_sight_; }
    // "Veklija - 0:12 / 1:30, 2x": where the recording is, its length, the speed.
    std::string replay_title() const { return controls_.title(replay_position_us()); }
    // Where the recording is for its player: the virtual moment, or while
    // the host sleeps in a loop that only polls, the moment its wall has
    // come to (a title moves while the game waits for the next key); during
    // a jump, its target.
    std::uint64_t replay_position_us() const;
    bool replaying() const { return replay_.has_value(); }
    // The replay's input (nullptr without one): what is left of it and when
    // its last moment is.
    const InputTimeline* replay_input() const { return replay_ ? &*replay_ : nullptr; }
    bool ended() const { return ended_; }

private:
    // PacingHost, for the paced clock: the host's, and the session's presence.
    std::uint64_t wall_us() override { return host_.wall_us(); }
    bool sleep_until(std::uint64_t wall_us) override { return host_.sleep_until(wall_us); }
    bool holds_still() override;

    void delivered(const TimedInput& e, bool kept, const InputSink& sink);
    // The moment of the next input to deliver (a close that ends the session
    // too). `unread_too`: with nothing of the replay's left on its timeline,
    // the moment its reading stands at (nothing unread comes before it).
    std::optional<std::uint64_t> next_input_us(bool unread_too = false) const;
    // Before virtual time moves to target_us: a restart due, a run unseen,
    // or back in sight; answers true when the clock was moved unpaced.
    bool before_moving_to(std::uint64_t target_us);
    [[noreturn]] void restart_from_the_start();
    bool paused() const { return replaying() && controls_.paused() && in_sight_ && !close_queued_; }

    LiveHost& host_;
    PacedClock clock_;
    InputStamper stamper_;
    WindowPresence presence_;
    LiveObserver* observer_ = nullptr;
    InputRecorder* recorder_ = nullptr;
    InputTimeline live_;                   // the player's, stamped on arrival
    std::optional<InputTimeline> replay_;  // a recording's, in place of the player's
    bool replay_ends_session_ = false;
    ReplayControl controls_;
    bool restart_pending_ = false;
    // Idles after a key or a button was delivered that do not sleep on to
    // the frame boundary (LiveSession::idle).
    static constexpr int idles_answering_a_press = 3;
    int idles_after_press_ = 0;
    bool in_sight_ = true;
    bool close_queued_ = false;
    bool ended_ = false;
};
