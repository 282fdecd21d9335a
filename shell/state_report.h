#pragma once
// The game's state and the options as JSON members, for the headless
// runner's `state` dumps. Lives above game/ because platform/ knows nothing
// of the game; the runner joins these with the PC's own members.

#include <string>

std::string game_state_members();

// How a recording ends, for `veklija-headless --summary`: the last game's
// score, level and rows (each row scores 10), one `name value` a line.
std::string game_summary_lines();
