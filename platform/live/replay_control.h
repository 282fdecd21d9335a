#pragma once
// Watching a recording as a player does: pause, faster and slower (1/4x to
// 16x), 10 seconds on or back, from the start again, the end (Esc, as on
// the title screen: the program ends as when its window is closed). It
// only decides; the
// live machine carries it out: the speed through its pacer, the pause by
// holding its clock, a jump on by running the recording unseen and as fast
// as it can to the moment asked for, and a jump back by running it again
// from its start the same way, which the virtual clock makes exact.

#include <cstdint>
#include <string>

class ReplayControl {
public:
    static constexpr std::uint64_t jump_us = 10'000'000;
    enum class Key { pause, faster, slower, forward, back, restart, end };

    // What a key asks of the machine.
    struct Action {
        bool speed_changed = false;
        bool pause_changed = false;
        bool restart = false;            // run the recording again from its start
        std::uint64_t unseen_to_us = 0;  // run unseen until then (0: no jump)
        bool end = false;                // the watching ends, as a closed window ends it
    };

    // A recording of this length (its close's virtual time), from its start.
    void start(std::uint64_t length_us) {
        length_us_ = length_us;
        unseen_to_us_ = 0;
        paused_ = false;
        restarting_ = false;
    }
    // A key at virtual time now_us. A jump counts from where the player is:
    // while one is on its way (a start again not yet made, a run unseen),
    // that is its target, not the moment the run has reached.
    Action press(Key key, std::uint64_t now_us);
    // The machine has gone back to the recording's start, as a key asked.
    void restarted() { restarting_ = false; }
    // Where the player is at virtual time now_us: the target of a jump on
    // its way, else now_us.
    std::uint64_t position(std::uint64_t now_us) const;

    double speed() const;
    bool paused() const { return paused_; }
    std::uint64_t length_us() const { return length_us_; }
    // Running unseen at virtual time now_us (answers false once past the target).
    bool unseen(std::uint64_t now_us) const { return now_us < unseen_to_us_; }
    // The window's title at virtual time now_us: "Veklija - 0:12 / 1:30, 2x".
    std::string title(std::uint64_t now_us) const;

private:
    int speed_step_ = 2;  // into 1/4, 1/2, 1, 2, 4, 8, 16
    bool paused_ = false;
    std::uint64_t length_us_ = 0;
    std::uint64_t unseen_to_us_ = 0;
    bool restarting_ = false;  // a start again asked for, not yet made
};

// "m:ss" (or "h:mm:ss") of virtual microseconds, whole seconds down.
std::string replay_clock_text(std::uint64_t us);
