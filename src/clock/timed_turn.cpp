#include "clock/timed_turn.h"

#include <algorithm>
#include <cstring>

#include "clock/timing_methods.h"
#include "platform/program/services.h"

namespace {

// What the record keeps of each player's turns.
struct turn_timing {
    int32_t turns_ended;  // the player's moves so far
    int32_t began;        // the stamp the turn counts from
    int32_t last_seen;    // the stamp of the turn's latest pass
};

turn_timing turn_timings[2] = {};

// When the game's first clock started, for every line of the record.
char game_began[32] = "";

}  // namespace

void reset_turn_timings() {
    turn_timings[0] = turn_timing{};
    turn_timings[1] = turn_timing{};
    game_began[0] = '\0';
    for (const timing_method* method : timing_methods)
        if (method->start_game != nullptr) method->start_game();
}

void note_game_began() { format_date_and_time(game_began, sizeof game_began); }

bool starting_time_from_control(int16_t side, int32_t& seconds) {
    for (const timing_method* method : timing_methods)
        if (method->starting_seconds != nullptr && method->starting_seconds(side, seconds)) return true;
    return false;
}

void begin_timed_turn(const player_clock& clock) {
    turn_timing& timing = turn_timings[clock.side & 1];
    timing.began = counting_from(clock);
    timing.last_seen = timing.began;
    for (const timing_method* method : timing_methods)
        if (method->begin_turn != nullptr) method->begin_turn(clock);
}

int32_t counted_time_now(const player_clock& clock) {
    const int32_t now = time_now();
    turn_timings[clock.side & 1].last_seen = now;
    int32_t counted = now;
    for (const timing_method* method : timing_methods)
        if (method->counted_time != nullptr) counted = method->counted_time(clock, counted);
    return counted;
}

bool apply_flag_rules(player_clock& clock) {
    bool lost = false;
    for (const timing_method* method : timing_methods)
        if (method->flag_rule != nullptr && method->flag_rule(clock)) lost = true;
    return lost;
}

int32_t earn_time(const player_clock& clock) {
    // A clock in overtime has run out: nothing is given back to it.
    if (clock.in_overtime == 1) return 0;
    int32_t earned = 0;
    for (const timing_method* method : timing_methods)
        if (method->end_turn != nullptr) earned += method->end_turn(clock);
    // The one place time is added: a clock stops at what it can show.
    return std::min(earned, std::max(most_clock_seconds - clock.budget, int32_t{0}));
}

void record_turn(const player_clock& clock, int32_t earned_seconds, const char* ended_by) {
    turn_timing& timing = turn_timings[clock.side & 1];
    ++timing.turns_ended;
    const int32_t shown = shown_seconds(clock);
    const int32_t left = clock.in_overtime == 1 ? 0 : shown;
    const int32_t overtime = clock.in_overtime == 1 ? shown : 0;
    char line[record_line_size];
    format_text(line, sizeof line, "%ld,%s,%ld,%ld,%ld,%ld", static_cast<long>(timing.turns_ended), side_name(clock),
                static_cast<long>(wrapping_sub(timing.last_seen, timing.began)), static_cast<long>(left),
                static_cast<long>(overtime), static_cast<long>(earned_seconds));
    for (const timing_method* method : timing_methods) {
        if (method->record_values == nullptr) continue;
        const size_t length = std::strlen(line);
        method->record_values(clock, line + length, sizeof line - length);
    }
    // After every row's columns: the columns of records written before
    // these two keep their places.
    const size_t length = std::strlen(line);
    format_text(line + length, sizeof line - length, ",%s,%s", ended_by, game_began);
    write_record_line(line);
}

void format_record_header(char* line, size_t size) {
    format_text(line, size, "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added");
    for (const timing_method* method : timing_methods) {
        if (method->record_columns == nullptr) continue;
        const size_t length = std::strlen(line);
        format_text(line + length, size - length, "%s", method->record_columns);
    }
    const size_t length = std::strlen(line);
    format_text(line + length, size - length, ",ended_by,game_began");
}
