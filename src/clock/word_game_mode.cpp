/*
 * Stores the flag that selects the clock's rules.
 */
#include "clock/word_game_mode.h"

// program_main only ever sets it; reset_game_globals clears it between runs.
int16_t word_game_mode = 0;
