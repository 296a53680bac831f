// One player's running turn on the play screen.
#pragma once

#include "clock/player_clock.h"

// Runs clock's turn; waiting is the other player's clock, which a timing
// method or the arbiter may change meanwhile.
void run_turn(player_clock& clock, player_clock& waiting);
void draw_turn_bars(player_clock& clock);
int16_t flag_has_fallen(const player_clock& clock);
