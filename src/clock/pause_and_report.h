// What happens when a turn ends with P (the pause) or Esc (the report).
#pragma once

#include <cstdint>

#include "clock/player_clock.h"

// Overtime in seconds at the end of each player's latest turn in overtime.
extern int16_t white_overtime;
extern int16_t black_overtime;

void record_overtime(const player_clock& clock);
void pause_clock();
[[noreturn]] void quit_with_report();
// Leaves graphics, prints the report in Word Game Mode, ends with exit_code.
[[noreturn]] void end_with_report(int16_t exit_code);
