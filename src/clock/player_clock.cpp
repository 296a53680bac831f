/*
 * Computes what a clock shows from a time stamp: update_shown_time takes the elapsed time,
 * combines it with budget and splits the total into hours, minutes and seconds. fold_into_budget
 * turns those fields back into the budget, so they must be up to date when it is called.
 */
#include "clock/player_clock.h"

#include "platform/program/services.h"

// Unsigned arithmetic wraps where signed overflow would be undefined: from 2147483647 to
// -2147483648 is 1 second.
int32_t wrapping_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t wrapping_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t counting_from(const player_clock& clock) { return clock.has_moved == 1 ? clock.turn_start : clock.first_start; }

const char* side_name(const player_clock& clock) { return (clock.side & 1) == 1 ? "Black" : "White"; }

int32_t shown_seconds(const player_clock& clock) {
    return static_cast<int32_t>(clock.hours) * 3600 + static_cast<int32_t>(clock.minutes) * 60 + clock.seconds;
}

// In overtime a first turn takes the budget off the elapsed time, so 310 seconds on a budget of
// 300 show 10; a later turn adds it, so 15 seconds on 20 carried over show 35.
void update_shown_time(player_clock& clock, int32_t now) {
    clock.elapsed = wrapping_sub(now, counting_from(clock));
    if (clock.in_overtime == 0)
        clock.shown_total = wrapping_sub(clock.budget, clock.elapsed);
    else if (clock.has_moved == 0)
        clock.shown_total = wrapping_sub(clock.elapsed, clock.budget);
    else
        clock.shown_total = wrapping_add(clock.elapsed, clock.budget);
    split_shown_total(clock);
}

void split_shown_total(player_clock& clock) {
    // C division: truncation towards zero, remainders with the dividend's sign.
    clock.hours = static_cast<int16_t>(clock.shown_total / 3600);
    // For -3670 the parts are -1, -1 and -10, which shown_seconds adds up to -3670 again.
    int32_t rest = clock.shown_total % 3600;
    clock.minutes = static_cast<int16_t>(rest / 60);
    clock.seconds = rest % 60;
}

void format_time_text(const player_clock& clock, char* text) {
    // Cut to 11 characters, so even -100:-39:-10 fits shown_text.
    format_text(text, shown_text_size, "%02d:%02d:%02ld", clock.hours, clock.minutes, static_cast<long>(clock.seconds));
}

void fold_into_budget(player_clock& clock) { clock.budget = shown_seconds(clock); }
