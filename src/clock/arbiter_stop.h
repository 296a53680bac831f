// The arbiter's stop (with --arbiter): F9 during a turn stops both clocks
// at once, in play and in overtime. While they stand the arbiter corrects
// either player's time and move count, each correction shown at once; F9
// again lets the same clock run on, as it stood. The stop is not a turn:
// no click, no move counted, no time added, and nothing of it counts.
#pragma once

#include "clock/player_clock.h"

// Whether the key that waits first is the arbiter's F9.
bool arbiter_stop_waiting();

enum class stop_end { resumed, ended };

// Takes the F9 and holds the clocks until F9 again (resumed) or Esc, which
// ends the game from the stop (ended; the Esc is taken, and
// how_input_ended says whether it was typed). running is the clock whose
// turn it is, waiting the other one.
stop_end run_arbiter_stop(player_clock& running, player_clock& waiting);
