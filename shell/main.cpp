// Veklija on the desktop: boot the emulated PC on the SDL machine and run.
// VEKLIJA_SOUND_CHECK=1 runs the speaker check (shell/sound_check.h) instead.

#include <cstdlib>
#include <cstring>

#include "platform/emulated_pc.h"
#include "platform/sdl/desktop_machine.h"
#include "platform/services.h"
#include "shell/program.h"
#include "shell/sound_check.h"

int main() {
    auto desktop = make_desktop_machine();
    boot_pc(*desktop);
    const char* check = std::getenv("VEKLIJA_SOUND_CHECK");
    if (check != nullptr && std::strcmp(check, "1") == 0) return sound_check();
    return veklija_main();
}
