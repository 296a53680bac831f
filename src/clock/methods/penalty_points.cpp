// Word Game Mode's penalty points for overtime: one for every full six
// seconds, or under the tournament rule ten for each started minute. The
// record tells the points each turn added.
#include <algorithm>
#include <cstring>

#include "clock/option_values.h"
#include "clock/pause_and_report.h"
#include "clock/timing_methods.h"
#include "clock/word_game_mode.h"
#include "platform/program/services.h"

namespace {

const char option[] = "penalty";

bool read_penalty(const char* value, timing_rules& rules, char* message, size_t message_size) {
    if (std::strcmp(value, "minute") != 0)
        return refuse(message, message_size, option, value, "the rule is minute (10 points a started minute)");
    rules.penalty_per_started_minute = 1;
    return true;
}

// Before the overtime is kept for the report: the points since it was
// last kept. A stop of the clocks changes none.
void record_values(const player_clock& clock, const record_facts& line, char* text, size_t size) {
    int32_t added = 0;
    const bool stopping = line.event == record_event::stop || line.event == record_event::resume;
    if (word_game_mode == 1 && clock.in_overtime == 1 && !stopping) {
        const int16_t overtime = static_cast<int16_t>(std::min(shown_seconds(clock), int32_t{INT16_MAX}));
        const int16_t before = clock.side == 0 ? white_overtime : black_overtime;
        added = penalty_points(overtime) - penalty_points(before);
    }
    format_text(text, size, ",%ld", static_cast<long>(added));
}

}  // namespace

int16_t penalty_points(int16_t overtime_seconds) {
    if (active_timing.penalty_per_started_minute == 0) return static_cast<int16_t>(overtime_seconds / 6);
    if (overtime_seconds <= 0) return 0;
    // At most 547 started minutes fit 16-bit overtime: 5,470 points.
    return static_cast<int16_t>((overtime_seconds + 59) / 60 * 10);
}

extern const timing_method penalty_points_method = {
    .option = option,
    .synopsis = "--penalty=minute",
    .help =
        "Word Game Mode: 10 points for each started minute of\n"
        "overtime (kalvendrome --penalty=minute s)",
    .example = "minute",
    .word_game_only = 1,
    .read = read_penalty,
    .record_columns = ",penalty_added",
    .record_values = record_values,
};
