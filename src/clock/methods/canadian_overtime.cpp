// Canadian overtime: after the main time, so many moves in so many
// seconds; when they are made, the next as many moves get the seconds
// again. The flag falls when the seconds run out first. The note under
// the time and the record tell the moves still to make in the period.
#include "clock/option_values.h"
#include "clock/timing_methods.h"
#include "platform/program/services.h"

namespace {

const char option[] = "canadian";
constexpr int32_t most_moves = 1000;
constexpr int32_t most_seconds = 359999;

struct period_reached {
    int16_t in_period;     // the main time has run out
    int16_t period_start;  // the player's moves made when the period began
};
period_reached players[2] = {};

// MOVES/SECONDS.
bool read_canadian(const char* value, timing_rules& rules, char* message, size_t message_size) {
    int32_t moves = 0;
    int32_t seconds = 0;
    if (!read_number_pair(value, '/', most_moves, most_seconds, moves, seconds))
        return refuse(message, message_size, option, value,
                      "not MOVES/SECONDS (1 to 1000 moves in 1 to 359999 seconds, e.g. 10/300)");
    rules.canadian_moves = static_cast<int16_t>(moves);
    rules.canadian_seconds = seconds;
    return true;
}

bool check(const timing_rules& rules, int16_t word_game, char* message, size_t message_size) {
    return rules.canadian_moves == 0 || stands_alone(option, rules, word_game, message, message_size);
}

void start_game() {
    players[0] = period_reached{};
    players[1] = period_reached{};
}

// The moves the player still has to make in the period; the move being
// made counts.
int32_t moves_to_go(const player_clock& clock) {
    const int32_t made = clock.moves_made - players[clock.side & 1].period_start;
    const int32_t to_go = active_timing.canadian_moves - made;
    return to_go < 1 ? 1 : to_go;
}

// The main time runs out: the period begins, with the move being made as
// its first. Counted from the time left, so a pass held up past zero
// takes its seconds from the period.
bool flag_rule(player_clock& clock) {
    period_reached& player = players[clock.side & 1];
    if (active_timing.canadian_moves == 0 || clock.in_overtime == 1 || player.in_period == 1) return false;
    int32_t left = wrapping_sub(clock.budget, clock.elapsed);
    if (left > 0) return false;
    player.in_period = 1;
    player.period_start = clock.moves_made;
    clock.budget += active_timing.canadian_seconds;
    left += active_timing.canadian_seconds;
    clock.shown_total = left > 0 ? left : 0;
    split_shown_total(clock);
    return false;
}

// The period's last move: the next period's seconds, in place of what was left.
int32_t end_turn(const player_clock& clock) {
    period_reached& player = players[clock.side & 1];
    if (active_timing.canadian_moves == 0 || player.in_period == 0) return 0;
    if (clock.moves_made - player.period_start < active_timing.canadian_moves) return 0;
    player.period_start = clock.moves_made;
    return active_timing.canadian_seconds - clock.budget;
}

void note(const player_clock& clock, bool /*running*/, char* text, size_t size) {
    if (active_timing.canadian_moves == 0 || players[clock.side & 1].in_period == 0) return;
    const int32_t to_go = moves_to_go(clock);
    format_text(text, size, "%ld move%s to go", static_cast<long>(to_go), to_go == 1 ? "" : "s");
}

void record_values(const player_clock& clock, const record_facts& /*line*/, char* text, size_t size) {
    const bool in_period = active_timing.canadian_moves != 0 && players[clock.side & 1].in_period == 1;
    format_text(text, size, ",%ld", static_cast<long>(in_period ? moves_to_go(clock) : 0));
}

bool in_use() { return active_timing.canadian_moves != 0; }

}  // namespace

extern const timing_method canadian_overtime_method = {
    .option = option,
    .synopsis = "--canadian=M/S",
    .help =
        "Canadian overtime: after the main time, M moves in S\n"
        "seconds, then again; the flag falls when S runs out\n"
        "first (--canadian=10/300)",
    .example = "10/300",
    .read = read_canadian,
    .check = check,
    .in_use = in_use,
    .start_game = start_game,
    .flag_rule = flag_rule,
    .end_turn = end_turn,
    .note_place = note_line::period,
    .note = note,
    .record_columns = ",moves_to_go",
    .record_values = record_values,
};
