// Byo-yomi: after the main time, so many periods of so many seconds. A
// move made within a period keeps it, and the next move has the period's
// seconds again; a period that runs out is used up and the next begins at
// once. The flag falls when the last one runs out. The note under the time
// and the record tell the periods left.
#include "clock/option_values.h"
#include "clock/timing_methods.h"
#include "platform/program/services.h"

namespace {

const char option[] = "byo-yomi";
constexpr int32_t most_periods = 99;

struct periods_reached {
    int16_t in_periods;    // the main time has run out
    int16_t periods_left;  // the one running included
};
periods_reached players[2] = {};

// PERIODSxSECONDS.
bool read_byo_yomi(const char* value, timing_rules& rules, char* message, size_t message_size) {
    int32_t periods = 0;
    int32_t seconds = 0;
    if (!read_number_pair(value, 'x', most_periods, most_added_seconds, periods, seconds))
        return refuse(message, message_size, option, value,
                      "not PERIODSxSECONDS (1 to 99 periods of 1 to 3600 seconds, e.g. 5x30)");
    rules.byo_yomi_periods = static_cast<int16_t>(periods);
    rules.byo_yomi_seconds = seconds;
    return true;
}

bool check(const timing_rules& rules, int16_t word_game, char* message, size_t message_size) {
    return rules.byo_yomi_periods == 0 || stands_alone(option, rules, word_game, message, message_size);
}

void start_game() {
    for (periods_reached& player : players) player = periods_reached{0, active_timing.byo_yomi_periods};
}

// Where the time left reaches zero, the next period starts, counted from
// the time left rather than the clock shown, so a pass held up across a
// period's end uses up each period it passed.
bool flag_rule(player_clock& clock) {
    if (active_timing.byo_yomi_periods == 0 || clock.in_overtime == 1) return false;
    periods_reached& player = players[clock.side & 1];
    int32_t left = wrapping_sub(clock.budget, clock.elapsed);
    bool started = false;
    while (left <= 0 && player.periods_left > 0) {
        if (player.in_periods == 0) {
            player.in_periods = 1;
        } else if (player.periods_left > 1) {
            --player.periods_left;
        } else {
            // The last period is gone: the clock shows 00:00:00 and the flag falls.
            player.periods_left = 0;
            break;
        }
        clock.budget += active_timing.byo_yomi_seconds;
        left += active_timing.byo_yomi_seconds;
        started = true;
    }
    if (started) {
        clock.shown_total = left > 0 ? left : 0;
        split_shown_total(clock);
    }
    return false;
}

// A move in a period keeps it: the next move has its seconds again.
int32_t end_turn(const player_clock& clock) {
    if (active_timing.byo_yomi_periods == 0 || players[clock.side & 1].in_periods == 0) return 0;
    return active_timing.byo_yomi_seconds - clock.budget;
}

void note(const player_clock& clock, bool /*running*/, char* text, size_t size) {
    if (active_timing.byo_yomi_periods == 0) return;
    const int16_t left = players[clock.side & 1].periods_left;
    if (left == 0)
        format_text(text, size, "No period left");
    else
        format_text(text, size, "%d period%s left", left, left == 1 ? "" : "s");
}

void record_values(const player_clock& clock, const record_facts& /*line*/, char* text, size_t size) {
    const int16_t left = active_timing.byo_yomi_periods == 0 ? 0 : players[clock.side & 1].periods_left;
    format_text(text, size, ",%d", left);
}

bool in_use() { return active_timing.byo_yomi_periods != 0; }

}  // namespace

extern const timing_method byo_yomi_method = {
    .option = option,
    .synopsis = "--byo-yomi=NxS",
    .help =
        "after the main time, N periods of S seconds: a move\n"
        "within S keeps the period, the flag falls when the last\n"
        "runs out; the periods left show under the time\n"
        "(--byo-yomi=5x30)",
    .example = "5x30",
    .read = read_byo_yomi,
    .check = check,
    .in_use = in_use,
    .start_game = start_game,
    .flag_rule = flag_rule,
    .end_turn = end_turn,
    .note_place = note_line::period,
    .note = note,
    .record_columns = ",periods_left",
    .record_values = record_values,
};
