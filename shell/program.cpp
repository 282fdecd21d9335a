/*
 * Takes the program from a state reset through graphics set-up into a loop of title screen and
 * games, then closes graphics. The table set is one shared object handed out by reference, so a
 * table swapped in beforehand is the one registered.
 */
#include "shell/program.h"

#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/fonts.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "screens/screens.h"

GraphicsTables& graphics_tables() {
    static GraphicsTables tables{vga_driver_table(), small_font_table(), triplex_font_table()};
    return tables;
}

namespace {
[[noreturn]] void fail(const char* message) {
    console_line(message);
    exit_program(1);
}
}  // namespace

void init_graphics() {
    const GraphicsTables& tables = graphics_tables();
    if (registerfarbgidriver(tables.driver) < 0) fail("Internal error: VGA driver registration error!");
    if (registerfarbgifont(tables.small_font) < 0) fail("Internal error: Small font registration error!");
    if (registerfarbgifont(tables.triplex_font) < 0) fail("Internal error: Triplex font registration error!");
    int driver = 0;
    int mode = 0;
    detectgraph(&driver, &mode);
    if (graphresult() != grOk || driver != VGA) fail("Graphics Init Failure. This program requires VGA.");
    // Detection only has to prove a VGA; the mode it proposed is overwritten with the 640 x 480
    // one.
    driver = VGA;
    mode = VGAHI;
    initgraph(&driver, &mode, "");
}

// RestartRequested is not caught here: it skips closegraph and reaches the caller, which must boot
// the PC before calling again.
int veklija_main() {
    try {
        reset_program_state();
        init_graphics();
        mouse_buttons = mouse_reset();
        show_pointer();
        while (title_screen() != -1) {
            new_game();
            do {
                game_tick();
            } while (quit_game != 1);
        }
    } catch (const QuitRequested&) {
        // The window was closed: leave from wherever we were.
    }
    closegraph();
    return 0;
}
