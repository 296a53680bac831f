#include "clock/timing_rules.h"

timing_rules active_timing{};

int16_t penalty_points(int16_t overtime_seconds) {
    if (active_timing.penalty_per_started_minute == 0) return static_cast<int16_t>(overtime_seconds / 6);
    if (overtime_seconds <= 0) return 0;
    // At most 547 started minutes fit 16-bit overtime: 5,470 points.
    return static_cast<int16_t>((overtime_seconds + 59) / 60 * 10);
}
