// Bronstein delay, as US Chess counts it: the clock runs from the turn's
// start, so the flag can fall during the turn, and when the turn ends the
// time it used, up to the delay, is given back.
#include <algorithm>

#include "clock/option_values.h"
#include "clock/timing_methods.h"

namespace {

const char option[] = "bronstein";

// Each player's time left when the turn began, with what the arbiter gave
// or took since.
int32_t time_at_start[2] = {};

bool read_bronstein(const char* value, timing_rules& rules, char* message, size_t message_size) {
    return read_delay_seconds(option, value, rules.bronstein_seconds, message, message_size);
}

void start_game() {
    time_at_start[0] = 0;
    time_at_start[1] = 0;
}

void begin_turn(const player_clock& clock) { time_at_start[clock.side & 1] = clock.budget; }

void time_corrected(const player_clock& clock, int32_t seconds) {
    time_at_start[clock.side & 1] = wrapping_add(time_at_start[clock.side & 1], seconds);
}

int32_t end_turn(const player_clock& clock) {
    if (active_timing.bronstein_seconds == 0) return 0;
    const int32_t used = wrapping_sub(time_at_start[clock.side & 1], clock.budget);
    return used > 0 ? std::min(used, active_timing.bronstein_seconds) : 0;
}

bool in_use() { return active_timing.bronstein_seconds != 0; }

}  // namespace

extern const timing_method bronstein_delay_method = {
    .option = option,
    .synopsis = "--bronstein=S",
    .help =
        "as US Chess counts it: the clock runs from the turn's\n"
        "start (the flag can fall during it), and the time the\n"
        "turn used, up to S seconds, is given back at its end\n"
        "(--bronstein=5); not with --delay",
    .example = "5",
    .not_with = "delay",
    .read = read_bronstein,
    .in_use = in_use,
    .start_game = start_game,
    .begin_turn = begin_turn,
    .end_turn = end_turn,
    .time_corrected = time_corrected,
};
