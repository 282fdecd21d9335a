#pragma once
// The rules of a game, one tick at a time.

void new_game();
void game_tick();
void fall_step();
void destroy_block();
void check_rows();

// One level up of the counters and the backdrop colour, without text or
// sound: what a level-up in play and the climb to the starting level share.
void advance_level();
