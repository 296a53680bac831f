// Play: the turns of White and Black, for ever, with the move number.
#pragma once

#include <cstdint>

#include "clock/player_clock.h"

extern char last_move_text[6];

[[noreturn]] void run_game(player_clock& white, player_clock& black);
void show_move_number(const player_clock& clock);
void draw_text_in_colour(int16_t x, int16_t y, const char* text, int16_t colour);
