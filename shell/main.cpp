// Veklija on the desktop: boot the emulated PC on the SDL machine and run.
#include "platform/emulated_pc.h"
#include "platform/sdl/desktop_machine.h"
#include "shell/program.h"

int main() {
    auto desktop = make_desktop_machine();
    boot_pc(*desktop);
    return veklija_main();
}
