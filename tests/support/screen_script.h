#pragma once
// Helpers for driving one screen routine in process: script the player's
// input on the headless machine, run the routine, then see what it left.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless_machine.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/services.h"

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

// --- where text stands ----------------------------------------------------------

#include <gtest/gtest.h>

#include "platform/pc/graphics.h"

namespace screen_script {

// The box a text fills in the current text style, top-left at (x, y);
// upward text swaps width and height.
struct TextBox {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};
inline TextBox text_box(int x, int y, const std::string& text, bool upward = false) {
    const int length = textwidth(text.c_str());
    const int height = textheight(text.c_str());
    return upward ? TextBox{x, y, height, length, text} : TextBox{x, y, length, height, text};
}

// Every pixel of `ink` on the shot lies in one of the boxes (give or take
// `slack` pixels: descenders reach a little below the font's nominal
// height), and every non-empty text's box holds some of it.
inline void expect_ink_only_in(const std::vector<std::uint8_t>& shot, int ink, const std::vector<TextBox>& boxes,
                               const std::string& where, int slack = 2) {
    ASSERT_EQ(shot.size(), std::size_t{screen_width} * screen_height) << where;
    std::vector<int> hits(boxes.size(), 0);
    int strays = 0;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            if (shot[static_cast<std::size_t>(y * screen_width + x)] != ink) continue;
            bool inside = false;
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                const TextBox& t = boxes[b];
                if (x >= t.x && x < t.x + t.w && y >= t.y && y < t.y + t.h) ++hits[b];
                if (x >= t.x - slack && x < t.x + t.w + slack && y >= t.y - slack && y < t.y + t.h + slack)
                    inside = true;
            }
            if (!inside && ++strays <= 3) ADD_FAILURE() << where << ": colour " << ink << " at " << x << "," << y;
        }
    }
    EXPECT_EQ(strays, 0) << where;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        if (boxes[b].text.find_first_not_of(" \t") == std::string::npos) continue;
        EXPECT_GT(hits[b], 0) << where << ": nothing drawn for \"" << boxes[b].text << "\"";
    }
}

}  // namespace screen_script
