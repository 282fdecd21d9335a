#pragma once
// Helpers for the game's tests: a fresh PC on the headless machine, the well
// set up by hand, and pictures of the screen for a human to look at.

#include <cstdint>
#include <string>
#include <vector>

#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "tests/support/headless_pc.h"

// Puts a block in a cell and paints it, as the rules leave it.
void game_place(int col, int row, int colour, bool is_falling = false);

// Fills the well from strings, top row first, one character per column:
// '.' empty, 'M' 13, 'Y' 14, 'W' 15; lower case marks the block as falling.
void game_fill_well(const std::vector<std::string>& rows);

// The well as strings in the same notation, for readable comparisons.
std::vector<std::string> game_well_rows();

// Writes the screen as seen through the palette into the build directory
// (game_pictures/<name>.png) and returns the path.
std::string game_save_picture(const std::string& name);

// Brings the machine's scripting cursor up to its clock, so that input
// scripted next arrives after what the program has already lived through.
void game_cursor_to_now(HeadlessMachine& machine);

// Frame number of the machine's current time.
std::int64_t game_frame_now();

// Counts of the pixels of one colour in a rectangle (corners inclusive).
int game_count_colour(int x1, int y1, int x2, int y2, int colour);
