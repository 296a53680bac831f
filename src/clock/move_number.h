// The move number at the bottom of the play screen: White's clock's
// move_number, drawn before each of White's turns, and again when the
// arbiter corrects White's move count.
#pragma once

#include "clock/player_clock.h"

// The move text last drawn, for erasing it: at most 5 characters.
extern char last_move_text[6];

void show_move_number(const player_clock& clock);

// The move number again after the arbiter corrected White's count: the
// text last drawn erased, whatever the number now is.
void show_corrected_move_number(const player_clock& clock);
