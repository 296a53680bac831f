// One player's running turn on the play screen.
#pragma once

#include "clock/player_clock.h"

void run_turn(player_clock& clock);
void erase_changed_digits(const player_clock& clock);
void draw_turn_bars(player_clock& clock);
int16_t flag_has_fallen(const player_clock& clock);
