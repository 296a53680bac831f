#include "clock/timed_turn.h"

#include <algorithm>
#include <cstring>

#include "clock/side_notes.h"
#include "platform/program/services.h"

namespace {

// What the record keeps of each player's running turn.
struct turn_timing {
    int32_t began;      // the stamp the turn counts from
    int32_t last_seen;  // the stamp of the turn's latest pass
};

turn_timing turn_timings[2] = {};

// The rows in use, taken at each turn's start for the turn's every pass.
std::span<const timing_method* const> turn_methods;

// When the game's first clock started, for every line of the record.
char game_began[32] = "";

constexpr uint8_t lower_p_code = 112;
constexpr uint8_t upper_p_code = 80;

const char* event_name(record_event event) {
    switch (event) {
    case record_event::move: return "move";
    case record_event::pause: return "pause";
    case record_event::flag: return "flag";
    case record_event::esc: return "esc";
    case record_event::input_ended: return "input_ended";
    case record_event::signal: return "signal";
    case record_event::stop: return "stop";
    case record_event::resume: return "resume";
    case record_event::correction: return "correction";
    }
    return "move";
}

void append_method_values(char* line, std::span<const timing_method* const> methods, const player_clock& clock,
                          const record_facts& facts) {
    for (const timing_method* method : methods) {
        if (method->record_values == nullptr) continue;
        const size_t length = std::strlen(line);
        method->record_values(clock, facts, line + length, record_line_size - length);
    }
}

void append_method_columns(char* line, size_t size, std::span<const timing_method* const> methods) {
    for (const timing_method* method : methods) {
        if (method->record_columns == nullptr) continue;
        const size_t length = std::strlen(line);
        format_text(line + length, size - length, "%s", method->record_columns);
    }
}

void write_line(const player_clock& clock, int32_t move, int32_t seconds_used, int32_t seconds_added,
                const record_facts& facts) {
    const int32_t shown = shown_seconds(clock);
    const int32_t left = clock.in_overtime == 1 ? 0 : shown;
    const int32_t overtime = clock.in_overtime == 1 ? shown : 0;
    char line[record_line_size];
    format_text(line, sizeof line, "%ld,%s,%ld,%ld,%ld,%ld", static_cast<long>(move), side_name(clock),
                static_cast<long>(seconds_used), static_cast<long>(left), static_cast<long>(overtime),
                static_cast<long>(seconds_added));
    // The columns in the order the files written so far have them:
    // today's methods', how the turn ended and when the game began, then
    // every column added since, in the order added.
    append_method_values(line, record_columns_before_ending, clock, facts);
    const size_t length = std::strlen(line);
    format_text(line + length, sizeof line - length, ",%s,%s", event_name(facts.event), game_began);
    append_method_values(line, record_columns_after_ending, clock, facts);
    write_record_line(line);
}

}  // namespace

void reset_turn_timings() {
    turn_timings[0] = turn_timing{};
    turn_timings[1] = turn_timing{};
    game_began[0] = '\0';
    forget_side_notes();
    forget_timing_methods_in_use();
    turn_methods = {};
    for (const timing_method* method : timing_methods)
        if (method->start_game != nullptr) method->start_game();
}

void note_game_began() { format_date_and_time(game_began, sizeof game_began); }

bool starting_time_from_control(int16_t side, int32_t& seconds) {
    for (const timing_method* method : timing_methods_in_use())
        if (method->starting_seconds != nullptr && method->starting_seconds(side, seconds)) return true;
    return false;
}

void begin_timed_turn(const player_clock& clock) {
    turn_timing& timing = turn_timings[clock.side & 1];
    timing.began = counting_from(clock);
    timing.last_seen = timing.began;
    turn_methods = timing_methods_in_use();
    for (const timing_method* method : turn_methods)
        if (method->begin_turn != nullptr) method->begin_turn(clock);
}

int32_t counted_time_now(const player_clock& clock) {
    const int32_t now = time_now();
    turn_timings[clock.side & 1].last_seen = now;
    int32_t counted = now;
    for (const timing_method* method : turn_methods)
        if (method->counted_time != nullptr) counted = method->counted_time(clock, counted);
    return counted;
}

bool apply_flag_rules(player_clock& clock) {
    bool lost = false;
    for (const timing_method* method : turn_methods)
        if (method->flag_rule != nullptr && method->flag_rule(clock)) lost = true;
    return lost;
}

int32_t earn_time(const player_clock& clock) {
    // A clock in overtime has run out: nothing is given back to it.
    if (clock.in_overtime == 1) return 0;
    int32_t earned = 0;
    for (const timing_method* method : timing_methods_in_use())
        if (method->end_turn != nullptr) earned += method->end_turn(clock);
    // The one place time is added: a clock stops at what it can show.
    return std::min(earned, std::max(most_clock_seconds - clock.budget, int32_t{0}));
}

int32_t waiting_gain(const player_clock& running) {
    int32_t gain = 0;
    for (const timing_method* method : turn_methods)
        if (method->waiting_gain != nullptr) gain += method->waiting_gain(running);
    return gain;
}

int32_t resume_timed_turn(player_clock& clock) {
    turn_timing& timing = turn_timings[clock.side & 1];
    const int32_t now = time_now();
    const int32_t stopped = wrapping_sub(now, timing.last_seen);
    // Both stamps move: which one the clock counts from depends on whether
    // the player has moved, and the overtime's switch uses the other.
    clock.first_start = wrapping_add(clock.first_start, stopped);
    clock.turn_start = wrapping_add(clock.turn_start, stopped);
    timing.began = wrapping_add(timing.began, stopped);
    timing.last_seen = now;
    for (const timing_method* method : timing_methods_in_use())
        if (method->clocks_resumed != nullptr) method->clocks_resumed(clock, stopped);
    return stopped;
}

void time_corrected(const player_clock& clock, int32_t seconds) {
    for (const timing_method* method : timing_methods_in_use())
        if (method->time_corrected != nullptr) method->time_corrected(clock, seconds);
}

int32_t turn_seconds_so_far(const player_clock& clock) {
    const turn_timing& timing = turn_timings[clock.side & 1];
    return wrapping_sub(timing.last_seen, timing.began);
}

void record_turn(const player_clock& clock, int32_t earned_seconds, record_event event) {
    // A turn that ended as a move is counted already; one that ended the
    // game was the player's next move, unmade.
    const bool moved = event == record_event::move || event == record_event::pause;
    const int32_t move = moved ? clock.moves_made : clock.moves_made + 1;
    write_line(clock, move, turn_seconds_so_far(clock), earned_seconds, record_facts{event, 0});
}

void record_arbiter_line(const player_clock& clock, record_event event, int32_t seconds_used, int32_t seconds_added,
                         int32_t moves_added) {
    write_line(clock, clock.moves_made + 1, seconds_used, seconds_added, record_facts{event, moves_added});
}

record_event turn_ending(uint8_t code) {
    const char* input_end = how_input_ended();
    if (input_end != nullptr)
        return std::strcmp(input_end, "input_ended") == 0 ? record_event::input_ended : record_event::signal;
    if (code == esc_key_code) return record_event::esc;
    return code == lower_p_code || code == upper_p_code ? record_event::pause : record_event::move;
}

void format_record_header(char* line, size_t size) {
    format_text(line, size, "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added");
    append_method_columns(line, size, record_columns_before_ending);
    const size_t length = std::strlen(line);
    format_text(line + length, size - length, ",ended_by,game_began");
    append_method_columns(line, size, record_columns_after_ending);
}
