#pragma once
// The PC a session runs on, as a script or a recording sets it up: the
// adapter, the mouse, the time of day, the heap, and a limit on virtual time.

#include <cstdint>

#include "platform/pc/machine.h"
#include "platform/pc/virtual_clock.h"

struct SessionConfig {
    Adapter adapter = Adapter::vga;
    int mouse_buttons = 2;                 // 0 = no mouse driver
    std::uint32_t wall_seconds = 1000000;  // what time_seconds answers, fixed for the run
    // time_seconds runs with the virtual clock from wall_start_us (microseconds
    // since 1970), as the desktop's PC clock does (a recording's `time N.F`).
    bool wall_clock_runs = false;
    std::uint64_t wall_start_us = 0;
    std::uint32_t heap_bytes = 640u * 1024u;
    std::uint64_t idle_quantum_us = ::idle_quantum_us;
    // Virtual time after which the run is stopped with HeadlessTimeLimit, so a
    // broken script or a program that never ends cannot hang a test. 0 = none
    // (the runner sets its --max-seconds, the tests' HeadlessPc an hour).
    std::uint64_t time_limit_us = 0;
};
