#pragma once
// A fresh emulated PC on the headless machine, in graphics mode with the
// mouse reset, as main leaves it before the title screen. Script input on
// `machine` before calling the code under test; events at the cursor's time
// reach the program at its next platform call.

#include <cstdint>

#include "game/state.h"
#include "platform/headless/headless_machine.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/services.h"
#include "shell/program.h"

struct HeadlessPc {
    // The virtual time after which a test's PC stops the code under test with
    // HeadlessTimeLimit (a failure naming the limit and the time) instead of
    // letting it wait for ever: an hour, longer than any test's game. A test
    // that needs more sets its config's time_limit_us.
    static constexpr std::uint64_t default_time_limit_us = 3600ull * 1000000ull;

    HeadlessMachine machine;

    // With `as_main_leaves_it` false the mouse is neither reset nor shown, for
    // tests of the mouse routines themselves (mouse_buttons is then 0).
    explicit HeadlessPc(SessionConfig config = {}, bool as_main_leaves_it = true) : machine(bounded(config)) {
        boot_pc(machine);
        reset_program_state();
        init_graphics();
        if (!as_main_leaves_it) return;
        mouse_buttons = mouse_reset();
        if (mouse_buttons != 0) mouse_show();
    }

    ~HeadlessPc() { detach_machine(); }
    HeadlessPc(const HeadlessPc&) = delete;
    HeadlessPc& operator=(const HeadlessPc&) = delete;

    static SessionConfig without_mouse() {
        SessionConfig c;
        c.mouse_buttons = 0;
        return c;
    }
    static SessionConfig with_heap(std::uint32_t bytes) {
        SessionConfig c;
        c.heap_bytes = bytes;
        return c;
    }

    // The config with the default time limit when it sets none.
    static SessionConfig bounded(SessionConfig c) {
        if (c.time_limit_us == 0) c.time_limit_us = default_time_limit_us;
        return c;
    }

    std::uint64_t now_us() { return machine.now_us(); }
    // Virtual time moved on to `us` (never back), as if the program had been busy.
    void busy_until(std::uint64_t us) { machine.wait_until(us); }
};
