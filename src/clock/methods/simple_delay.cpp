// Simple (US) delay: the first seconds of each turn do not count, and the
// clock stands still until they have passed.
#include <algorithm>

#include "clock/option_values.h"
#include "clock/timing_methods.h"

namespace {

const char option[] = "delay";

// The stamp each player's turn counts from, as it was when the turn began.
int32_t began[2] = {};

bool read_delay(const char* value, timing_rules& rules, char* message, size_t message_size) {
    return read_delay_seconds(option, value, rules.delay_seconds, message, message_size);
}

void start_game() {
    began[0] = 0;
    began[1] = 0;
}

void begin_turn(const player_clock& clock) { began[clock.side & 1] = counting_from(clock); }

int32_t counted_time(const player_clock& clock, int32_t now) {
    const int32_t delay = active_timing.delay_seconds;
    if (delay == 0) return now;
    const int32_t since_start = wrapping_sub(now, began[clock.side & 1]);
    if (since_start <= 0) return now;
    return wrapping_sub(now, std::min(since_start, delay));
}

}  // namespace

extern const timing_method simple_delay_method = {
    .option = option,
    .synopsis = "--delay=S",
    .help =
        "the first S seconds of each turn do not count\n"
        "(--delay=5)",
    .example = "5",
    .read = read_delay,
    .start_game = start_game,
    .begin_turn = begin_turn,
    .counted_time = counted_time,
};
