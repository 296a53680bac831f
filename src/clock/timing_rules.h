// The timing methods' settings, as the command line gave them: one group of
// fields for each method of the table in timing_methods.h, which alone reads
// and writes them. Set once at start; all zero is the plain clock.
#pragma once

#include <cstdint>

constexpr int16_t max_time_stages = 8;

// One period of a time control: `moves` moves in `seconds`, with
// `increment_seconds` on the clock for each of them. Moves 0: to the end;
// a last stage with moves comes again and again.
struct time_stage {
    int16_t moves;
    int32_t seconds;
    int32_t increment_seconds;
};

// stage_count 0: no control, the setup dialog asks the time.
struct time_control {
    int16_t stage_count;
    time_stage stages[max_time_stages];
};

struct timing_rules {
    time_control controls[2];            // White's, then Black's
    int32_t delay_seconds;               // simple (US) delay
    int32_t bronstein_seconds;           // Bronstein delay
    int16_t penalty_per_started_minute;  // 10 points a started minute
    int32_t overtime_limit_seconds;      // 0: no cap on overtime
    int16_t byo_yomi_periods;            // after the main time; 0: none
    int32_t byo_yomi_seconds;            // each period's
    int16_t canadian_moves;              // after the main time, so many moves
    int32_t canadian_seconds;            // in so many seconds; 0: none
    int16_t hourglass;                   // what one player uses, the other gains
    int16_t arbiter_keys;                // F9 stops both clocks, for corrections
};

extern timing_rules active_timing;

// The penalty points for a player's overtime: one for every full six
// seconds, or ten for each started minute under the tournament rule.
int16_t penalty_points(int16_t overtime_seconds);
