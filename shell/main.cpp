// Veklija on the desktop: boot the emulated PC on the SDL machine and run.
//
// Developer option: --sound-check plays a known sequence on the
// speaker (400 Hz 200 ms, 200 Hz 200 ms, 100 Hz 300 ms, then silence) and
// exits, without opening a window; the sound tests capture it through SDL's
// disk audio driver. It prints when each change was made ("tone TIME_US HZ"),
// so that the capture can be held against the game's own clock.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/sdl/desktop_machine.h"
#include "platform/services.h"
#include "shell/program.h"

namespace {
int sound_check() {
    try {
        delay_ms(100);
        tone_on(400);
        delay_ms(200);
        tone_on(200);
        delay_ms(200);
        tone_on(100);
        delay_ms(300);
        tone_off();
        delay_ms(300);
    } catch (const QuitRequested&) {
    }
    for (const ToneChange& t : pc().tones) std::printf("tone %llu %.3f\n", static_cast<unsigned long long>(t.time_us), t.hz);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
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
    boot_pc(*desktop);
    if (parsed.options.sound_check) return sound_check();
    return veklija_main();
}
