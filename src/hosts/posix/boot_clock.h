// The real front ends' clock: monotonic, and counting on through a
// suspend, so a clock left running on a sleeping laptop has lost the time
// when it wakes, as a PC's clock would not have stopped either.
#pragma once

#include <cstdint>

int64_t boot_clock_ns();
int64_t boot_clock_ms();
