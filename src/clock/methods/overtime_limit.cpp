// Word Game Mode's cap on overtime: a player whose overtime reaches it
// loses on time.
#include "clock/option_values.h"
#include "clock/timing_methods.h"

namespace {

const char option[] = "overtime-limit";

// 32,767 s: what the report can hold.
constexpr int32_t most_minutes = 546;

bool read_overtime_limit(const char* value, timing_rules& rules, char* message, size_t message_size) {
    int32_t minutes = 0;
    if (!read_whole_number(value, 1, most_minutes, minutes))
        return refuse(message, message_size, option, value, "not a number of minutes from 1 to 546");
    rules.overtime_limit_seconds = minutes * 60;
    return true;
}

bool flag_rule(player_clock& clock) {
    const int32_t cap = active_timing.overtime_limit_seconds;
    if (cap == 0 || clock.in_overtime == 0 || clock.shown_total < cap) return false;
    // A pass held up past the cap shows the cap, the overtime charged.
    clock.shown_total = cap;
    split_shown_total(clock);
    return true;
}

bool in_use() { return active_timing.overtime_limit_seconds != 0; }

}  // namespace

extern const timing_method overtime_limit_method = {
    .option = option,
    .synopsis = "--overtime-limit=MIN",
    .help =
        "Word Game Mode: MIN minutes of overtime lose on time,\n"
        "with the report and exit code 1\n"
        "(kalvendrome --overtime-limit=10 s)",
    .example = "10",
    .word_game_only = 1,
    .read = read_overtime_limit,
    .in_use = in_use,
    .flag_rule = flag_rule,
};
