// Word Game Mode: set once at start, from the command line; the clock's
// rules read it.
#pragma once

#include <cstdint>

// 1 in Word Game Mode, 0 for the normal clock.
extern int16_t word_game_mode;
