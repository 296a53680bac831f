// The text-mode questions before play: each player's time and the options.
#pragma once

#include "clock/player_clock.h"

void setup_dialog(player_clock& white, player_clock& black);
