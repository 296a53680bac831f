// What the page's table view and its taps learn from the modelled PC: the
// screen's texts as the platform recorded them (the text screen's rows in
// text mode), whose turn the play screen marks, and whether the program is
// playing or waiting for a key. Built only from what the program drew, so
// the view shows the very second the picture shows.
#pragma once

#include <cstdint>

#include "platform/front_ends/pc_model.h"

// The screen was presented: hands the page a new record when what it says
// changed.
void table_screen_shown(const pc_model& model);
// The program waits: for a key (a blocking read), in a polling pass, or
// for a sound to end.
void table_program_waits(bool until_key, int64_t length_ms);
// The program read a key code.
void table_key_taken();
// A tap on White's half (0), Black's (1) or neither (-1): whether it
// should reach the program. In play only the half of the player whose
// clock runs passes the turn, once, and during the click after it the half
// of the player whose turn comes next; elsewhere every tap counts.
bool table_tap_counts(int half);
// A key button's code: whether it should reach the program. In play P
// ends the running turn as a tap does, once; Esc counts whenever it comes
// (the page has it tapped twice).
bool table_key_button_counts(uint8_t code);
