#pragma once
// Helpers for driving one screen routine in process: script the player's
// input on the headless machine, run the routine, then see what it left.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/headless/headless_machine.h"
#include "platform/services.h"

namespace screen_script {

// Closes the window long after the scripted input, so that a routine that
// never returns ends the test with QuitRequested instead of hanging it.
inline void arm_watchdog(HeadlessMachine& m) {
    m.wait_frames(1200);
    m.close();
}

// Lets the rest of the scripted input arrive (up to ~3 s of it), then
// returns the key codes nobody read.
inline std::string keys_left() {
    delay_ms(3000);
    std::string left;
    for (std::uint8_t c : pc().keys.codes()) left.push_back(static_cast<char>(c));
    return left;
}

// Types each character a few frames apart.
inline void type(HeadlessMachine& m, const std::string& text, int gap_frames = 4) {
    for (char c : text) {
        m.wait_frames(gap_frames);
        m.key(static_cast<std::uint8_t>(c));
    }
}

// A copy of the whole screen at the moment the action runs.
inline std::vector<std::uint8_t> snapshot() {
    const auto& px = pc().video.pixels;
    return {px.begin(), px.end()};
}

}  // namespace screen_script
