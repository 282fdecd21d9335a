#include "shell/sound_check.h"

#include <cstdio>

#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/services.h"

int sound_check() {
    try {
        sound_on = 1;
        // A moment of silence first, so the capture's first note has a clean start.
        delay_ms(100);
        game_over_jingle();
        delay_ms(300);
    } catch (const QuitRequested&) {}
    for (const ToneChange& t : pc().tones)
        std::printf("tone %llu %.3f\n", static_cast<unsigned long long>(t.time_us), t.hz);
    return 0;
}
