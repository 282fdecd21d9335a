#pragma once
// The title screen and the two screens it opens.

#include <cstdint>

// -1 when the player pressed Esc, 0 to start a game.
std::int16_t title_screen();
void show_instructions();
void options_dialog();
