#include "clock/timed_turn.h"

#include "clock/pause_and_report.h"
#include "clock/timing_rules.h"
#include "clock/word_game_mode.h"
#include "platform/program/services.h"

turn_timing turn_timings[2] = {};

const char record_header[] = "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added";

namespace {

const char* const side_names[2] = {"White", "Black"};

// Stamps wrap at 32 bits, so their differences are taken the same way.
int32_t stamp_difference(int32_t later, int32_t earlier) {
    return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

int32_t at_most(int32_t value, int32_t limit) { return value < limit ? value : limit; }

int16_t overtime_as_reported(int32_t seconds) { return static_cast<int16_t>(at_most(seconds, INT16_MAX)); }

}  // namespace

void reset_turn_timings() {
    turn_timings[0] = turn_timing{};
    turn_timings[1] = turn_timing{};
}

bool starting_time_from_control(int16_t side, int32_t& seconds) {
    const time_control& control = active_timing.controls[side & 1];
    if (control.stage_count == 0) return false;
    seconds = control.stages[0].seconds;
    return true;
}

void begin_timed_turn(const player_clock& clock) {
    turn_timing& timing = turn_timings[clock.side & 1];
    timing.began = clock.has_moved == 1 ? clock.turn_start : clock.first_start;
    timing.last_seen = timing.began;
    timing.time_at_start = clock.budget;
}

int32_t counted_time_now(const player_clock& clock) {
    turn_timing& timing = turn_timings[clock.side & 1];
    const int32_t now = time_now();
    timing.last_seen = now;
    const int32_t delay = active_timing.delay_seconds;
    if (delay == 0) return now;
    const int32_t since_start = stamp_difference(now, timing.began);
    if (since_start <= 0) return now;
    return stamp_difference(now, at_most(since_start, delay));
}

int32_t earn_time(const player_clock& clock) {
    // A clock in overtime has run out: nothing is given back to it.
    if (clock.in_overtime == 1) return 0;
    turn_timing& timing = turn_timings[clock.side & 1];
    int32_t earned = 0;
    if (active_timing.bronstein_seconds > 0) {
        const int32_t used = stamp_difference(timing.time_at_start, clock.budget);
        if (used > 0) earned += at_most(used, active_timing.bronstein_seconds);
    }
    const time_control& control = active_timing.controls[clock.side & 1];
    if (control.stage_count > 0) {
        const time_stage& stage = control.stages[timing.stage];
        earned += stage.increment_seconds;
        ++timing.moves_in_stage;
        // The last stage lasts to the end of the game.
        if (stage.moves > 0 && timing.moves_in_stage >= stage.moves && timing.stage + 1 < control.stage_count) {
            ++timing.stage;
            timing.moves_in_stage = 0;
            earned += control.stages[timing.stage].seconds;
        }
    }
    return earned;
}

bool stop_at_overtime_cap(player_clock& clock) {
    const int32_t cap = active_timing.overtime_limit_seconds;
    if (cap == 0 || clock.in_overtime == 0 || clock.shown_total < cap) return false;
    // A pass held up past the cap shows the cap, the overtime charged.
    clock.shown_total = cap;
    split_shown_total(clock);
    return true;
}

void record_turn(const player_clock& clock, int32_t earned_seconds) {
    turn_timing& timing = turn_timings[clock.side & 1];
    ++timing.turns_ended;
    const int32_t shown =
        static_cast<int32_t>(clock.hours) * 3600 + static_cast<int32_t>(clock.minutes) * 60 + clock.seconds;
    const int32_t left = clock.in_overtime == 1 ? 0 : shown;
    const int32_t overtime = clock.in_overtime == 1 ? shown : 0;
    int32_t penalty_added = 0;
    if (word_game_mode == 1 && clock.in_overtime == 1) {
        const int16_t before = clock.side == 0 ? white_overtime : black_overtime;
        penalty_added = penalty_points(overtime_as_reported(overtime)) - penalty_points(before);
    }
    char line[96];
    format_text(line, sizeof line, "%ld,%s,%ld,%ld,%ld,%ld,%ld", static_cast<long>(timing.turns_ended),
                side_names[clock.side & 1], static_cast<long>(stamp_difference(timing.last_seen, timing.began)),
                static_cast<long>(left), static_cast<long>(overtime), static_cast<long>(earned_seconds),
                static_cast<long>(penalty_added));
    write_record_line(line);
}
