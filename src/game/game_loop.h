// Play: the turns of White and Black, for ever, with the move number.
#pragma once

#include <cstdint>

#include "clock/move_number.h"
#include "clock/player_clock.h"

[[noreturn]] void run_game(player_clock& white, player_clock& black);
void draw_text_in_colour(int16_t x, int16_t y, const char* text, int16_t colour);
