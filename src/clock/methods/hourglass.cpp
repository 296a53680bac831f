// The hourglass (PGN's sandglass, *SECONDS): what one player's clock uses,
// the other's gains, second by second, so the two always hold the same
// time between them.
#include "clock/option_values.h"
#include "clock/timing_methods.h"

namespace {

const char option[] = "hourglass";

// The running player's time at the turn's start, with what the arbiter
// gave or took since; and whose turn it is.
int32_t time_at_start[2] = {};
int16_t running_side = 0;

bool read_hourglass(const char* value, timing_rules& rules, char* message, size_t message_size) {
    return read_flag(option, value, rules.hourglass, message, message_size);
}

bool check(const timing_rules& rules, int16_t word_game, char* message, size_t message_size) {
    return rules.hourglass == 0 || stands_alone(option, rules, word_game, message, message_size);
}

void start_game() {
    time_at_start[0] = time_at_start[1] = 0;
    running_side = 0;
}

void begin_turn(const player_clock& clock) {
    running_side = static_cast<int16_t>(clock.side & 1);
    time_at_start[running_side] = clock.budget;
}

int32_t waiting_gain(const player_clock& running) {
    if (active_timing.hourglass == 0) return 0;
    return wrapping_sub(time_at_start[running.side & 1], shown_seconds(running));
}

void time_corrected(const player_clock& clock, int32_t seconds) {
    if ((clock.side & 1) == running_side)
        time_at_start[running_side] = wrapping_add(time_at_start[running_side], seconds);
}

bool in_use() { return active_timing.hourglass != 0; }

}  // namespace

extern const timing_method hourglass_method = {
    .option = option,
    .synopsis = "--hourglass",
    .help =
        "the time one player uses, the other gains, as in a\n"
        "sandglass (--hourglass, or --time-control=*SECONDS)",
    .read = read_hourglass,
    .check = check,
    .in_use = in_use,
    .start_game = start_game,
    .begin_turn = begin_turn,
    .waiting_gain = waiting_gain,
    .time_corrected = time_corrected,
};
