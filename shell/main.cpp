// Veklija on the desktop: boot the emulated PC on the SDL machine and run.
// --sound-check runs the speaker check (shell/sound_check.h) instead. A
// recording being watched may be run again from its start (a jump back).

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc/emulated_pc.h"
#include "platform/pc/services.h"
#include "platform/sdl/desktop_machine.h"
#include "platform/sdl/host_console.h"
#include "shell/damaged_tables.h"
#include "shell/program.h"
#include "shell/sound_check.h"

int main(int argc, char** argv) {
    attach_host_console();
    // The options are the desktop machine's; the game itself takes none.
    std::string out, err;
    const OptionsOutcome parsed = parse_desktop_options(std::vector<std::string>(argv + 1, argv + argc), out, err);
    std::fputs(out.c_str(), stdout);
    std::fputs(err.c_str(), stderr);
    if (parsed.exit_code) return *parsed.exit_code;

    std::string problem;
    auto desktop = make_desktop_machine(parsed.options, problem);
    if (!desktop) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    damage_graphics_tables(desktop_replay_damage(*desktop));
    boot_pc(*desktop);
    int code = 0;
    if (parsed.options.sound_check) {
        code = sound_check();
    } else {
        for (;;) {
            try {
                code = veklija_main();
                break;
            } catch (const RestartRequested&) {
                boot_pc(*desktop);  // a recording played again from its start
            }
        }
    }
    // The machine writes the end of the recording and the statistics as it
    // goes; a write that failed then makes the status 2.
    detach_machine();
    desktop.reset();
    return desktop_exit_code(code);
}
