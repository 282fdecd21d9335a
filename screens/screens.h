#pragma once
// The title screen and the two screens it opens.

#include <cstdint>

// -1 when the player pressed Esc, 0 to start a game.
std::int16_t title_screen();
// What opened a screen. A screen opened by a press of the mouse button
// ignores that press until it is let go, so the press that opened it is not
// also a press inside it; a key still acts at once.
enum class OpenedBy { key, press };

// Three pages of help, each left by a key or a click.
void show_instructions(OpenedBy opened_by = OpenedBy::key);
// Sound, destroying falling blocks and the starting level.
void options_dialog(OpenedBy opened_by = OpenedBy::key);

// The dialog's value boxes, each repainted from its option in the text style
// the dialog has set.
void draw_sound_indicator();
void draw_destroy_indicator();
void draw_level_indicator();
