#pragma once
// The rules of a game, one tick at a time.

void new_game();
void game_tick();
void fall_step();
void destroy_block();
void check_rows();
