// Removing the characters of a clock's old time text that its new time
// changes, by drawing them again in the background colour, in the turn's
// text style.
#pragma once

#include "clock/player_clock.h"

void erase_changed_digits(const player_clock& clock);
