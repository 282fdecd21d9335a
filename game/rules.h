#pragma once
// The rules of a game, one tick at a time.

void new_game();
void game_tick();
void fall_step();
void destroy_block();
void check_rows();

// The Game Over jingle: 400 Hz for 200 ms, 200 Hz for 200 ms, 100 Hz for
// 300 ms. With the sound off the same 700 ms pass in silence.
void game_over_jingle();

// The unbroken run of resting blocks above cell (col, row) drops one row
// into it, each moved cell redrawn, and the top of the run is emptied: the
// collapse after a destroy and the drop after a wipe.
void drop_run_into(int col, int row);

// One level up of the counters and the backdrop colour, without text or
// sound: what a level-up in play and the climb to the starting level share.
void advance_level();
