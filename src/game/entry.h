// The program: title screen, setup dialog, then play until a turn ends it.
#pragma once

#include "clock/word_game_mode.h"
#include "game/program_options.h"

// The options are the command line as the front end read it, accepted.
[[noreturn]] void program_main(const program_options& options);

// Back to the values the program's globals have at start, so one process
// can run the program more than once (the simulator's tests do).
void reset_game_globals();
