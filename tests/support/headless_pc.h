#pragma once
// A fresh emulated PC on the headless machine, in graphics mode with the
// mouse reset, as main leaves it before the title screen. Script input on
// `machine` before calling the code under test; events at the cursor's time
// reach the program at its next platform call.

#include "game/state.h"
#include "platform/emulated_pc.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"
#include "shell/program.h"

struct HeadlessPc {
    HeadlessMachine machine;

    explicit HeadlessPc(HeadlessConfig config = {}) : machine(config) {
        boot_pc(machine);
        reset_program_state();
        init_graphics();
        mouse_buttons = mouse_reset();
        if (mouse_buttons != 0) mouse_show();
    }

    static HeadlessConfig without_mouse() {
        HeadlessConfig c;
        c.mouse_buttons = 0;
        return c;
    }
};
