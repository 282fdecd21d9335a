#pragma once
// What must hold between two game ticks, whatever the player did: the well,
// the counters, the picture of the well and the gauge, the pointer counter,
// the speaker and the heap. Each check answers an empty string when all is
// well, or a line saying what broke.

#include <cstdint>
#include <string>

struct TickExpectations {
    bool mouse_present = false;     // mouse_buttons != 0 for this run
    std::int16_t first_level = 1;   // the level the game started at
    bool after_first_tick = false;  // fall_timer has been through fall_step
    bool check_picture = true;      // the well and gauge as drawn match the state
    bool full_picture = false;      // also scan every pixel of the well
};

// The game state and what the player sees of it, at a tick boundary.
std::string check_tick_invariants(const TickExpectations& expect);

// What holds at every moment a screen of the title polls or waits: no sound
// and a sane pointer counter, untouched when there is no mouse.
std::string check_quiet_invariants(bool mouse_present);

// The board as text, one line per row, for a failure report.
std::string describe_board();
