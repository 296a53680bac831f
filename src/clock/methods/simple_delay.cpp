// Simple (US) delay: the first seconds of each turn do not count, and the
// clock stands still until they have passed; the note under the time
// counts them down, so the player sees the clock is not stuck. The flag
// falls only once the delay and the time are both gone.
#include <algorithm>

#include "clock/option_values.h"
#include "clock/timing_methods.h"
#include "platform/program/services.h"

namespace {

const char option[] = "delay";

// The stamp each player's turn counts from, as it was when the turn began,
// and the latest stamp the turn was counted to.
int32_t began[2] = {};
int32_t counted_to[2] = {};

bool read_delay(const char* value, timing_rules& rules, char* message, size_t message_size) {
    return read_delay_seconds(option, value, rules.delay_seconds, message, message_size);
}

void start_game() {
    began[0] = began[1] = 0;
    counted_to[0] = counted_to[1] = 0;
}

void begin_turn(const player_clock& clock) {
    began[clock.side & 1] = counting_from(clock);
    counted_to[clock.side & 1] = began[clock.side & 1];
}

// The seconds of the delay the turn has used by now.
int32_t delay_used(int16_t side, int32_t now) {
    const int32_t since_start = wrapping_sub(now, began[side & 1]);
    return since_start <= 0 ? 0 : std::min(since_start, active_timing.delay_seconds);
}

int32_t counted_time(const player_clock& clock, int32_t now) {
    if (active_timing.delay_seconds == 0) return now;
    counted_to[clock.side & 1] = now;
    return wrapping_sub(now, delay_used(clock.side, now));
}

void clocks_resumed(const player_clock& clock, int32_t stopped_seconds) {
    began[clock.side & 1] = wrapping_add(began[clock.side & 1], stopped_seconds);
    counted_to[clock.side & 1] = wrapping_add(counted_to[clock.side & 1], stopped_seconds);
}

// "Delay 4 s" while the delay runs.
void note(const player_clock& clock, bool running, char* text, size_t size) {
    if (active_timing.delay_seconds == 0 || !running) return;
    const int32_t left = active_timing.delay_seconds - delay_used(clock.side, counted_to[clock.side & 1]);
    if (left > 0) format_text(text, size, "Delay %ld s", static_cast<long>(left));
}

bool in_use() { return active_timing.delay_seconds != 0; }

}  // namespace

extern const timing_method simple_delay_method = {
    .option = option,
    .synopsis = "--delay=S",
    .help =
        "the first S seconds of each turn do not count, counted\n"
        "down under the time; the flag falls once the delay and\n"
        "the time are both gone (--delay=5)",
    .example = "5",
    .read = read_delay,
    .in_use = in_use,
    .start_game = start_game,
    .begin_turn = begin_turn,
    .counted_time = counted_time,
    .clocks_resumed = clocks_resumed,
    .note_place = note_line::delay,
    .note = note,
};
