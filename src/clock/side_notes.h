// The notes under each side's time: short lines the timing methods and the
// arbiter's stop write there. Each line is drawn in place of what it
// showed, the old text erased by drawing it again in the background
// colour; a game without such options never draws one.
#pragma once

#include <cstdint>

#include "clock/player_clock.h"
#include "clock/timing_methods.h"

constexpr int side_note_size = 32;

// A new game: no line shows anything.
void forget_side_notes();

// Shows text ("" for none) on the side's line in colour. Leaves the turn's
// text style (Triplex size 5, left and top) in force.
void show_side_note(int16_t side, note_line line, const char* text, int16_t colour);

// The timing methods' notes for the clock, on their lines, in the side's
// colour; running while its turn runs.
void show_method_notes(const player_clock& clock, bool running);
