#include "clock/arbiter_stop.h"

#include "clock/move_number.h"
#include "clock/pause_and_report.h"
#include "clock/play_screen_layout.h"
#include "clock/side_notes.h"
#include "clock/time_text_erase.h"
#include "clock/timed_turn.h"
#include "clock/timing_rules.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"

namespace {

// The keys' codes: F9 and the cursor keys give 0 and then these.
constexpr int16_t f9_code = 67;
constexpr uint8_t up_code = 72;
constexpr uint8_t left_code = 75;
constexpr uint8_t right_code = 77;
constexpr uint8_t down_code = 80;
constexpr uint8_t plus_code = '+';
constexpr uint8_t minus_code = '-';

constexpr int32_t correction_seconds = 60;

struct stopped_clocks {
    player_clock* sides[2];
    int16_t running_side;
    int16_t chosen_side;
};

int16_t side_colour(int16_t side) { return side == 0 ? white_colour : black_colour; }

// The colour a clock's time stands in: the running one's of its turn, a
// waiting one's as its turn left it.
int16_t time_colour(const stopped_clocks& stop, const player_clock& clock) {
    if (clock.side == stop.running_side) return clock.colour;
    return clock.in_overtime == 1 ? overtime_colour : side_colour(clock.side);
}

// "12 moves made", the chosen side's marked.
void show_move_counts(const stopped_clocks& stop) {
    for (const player_clock* clock : stop.sides) {
        const bool chosen = clock->side == stop.chosen_side;
        char text[side_note_size];
        format_text(text, sizeof text, "%s%d move%s made", chosen ? chosen_mark : "", clock->moves_made,
                    clock->moves_made == 1 ? "" : "s");
        show_side_note(clock->side, note_line::stop, text, chosen ? stop_colour : side_colour(clock->side));
    }
}

void show_stop(const stopped_clocks& stop) {
    setcolor(stop_colour);
    outtextxy(stop_x, stop_y, stop_notice);
    show_move_counts(stop);
}

void hide_stop() {
    setcolor(play_background_colour);
    outtextxy(stop_x, stop_y, stop_notice);
    show_side_note(0, note_line::stop, "", 0);
    show_side_note(1, note_line::stop, "", 0);
}

// seconds for the player (taken, when negative): a clock in overtime has
// that much less overtime. The time shown stays within 00:00:00 and
// 99:59:59; the budget moves with it, so the clock runs on from there.
void correct_time(const stopped_clocks& stop, int32_t seconds) {
    player_clock& clock = *stop.sides[stop.chosen_side];
    const int32_t shown = shown_seconds(clock);
    int32_t target = clock.in_overtime == 1 ? shown - seconds : shown + seconds;
    if (target < 0) target = 0;
    if (target > most_clock_seconds) target = most_clock_seconds;
    const int32_t change = target - shown;
    if (change == 0) return;
    // A first turn's overtime is counted against the starting budget.
    if (clock.in_overtime == 1 && clock.has_moved == 0)
        clock.budget -= change;
    else
        clock.budget += change;
    clock.shown_total = target;
    split_shown_total(clock);
    const int32_t given = clock.in_overtime == 1 ? -change : change;
    time_corrected(clock, given);

    char text[shown_text_size];
    format_time_text(clock, text);
    erase_changed_digits(clock);
    setcolor(time_colour(stop, clock));
    outtextxy(time_x(clock.side), time_y, text);
    format_time_text(clock, clock.shown_text);

    record_arbiter_line(clock, record_event::correction, 0, given, 0);
    record_overtime(clock);
}

// A move more or fewer on the chosen player's count (White's is also the
// move number at the bottom); the time stays as it is.
void correct_moves(const stopped_clocks& stop, int16_t change) {
    player_clock& clock = *stop.sides[stop.chosen_side];
    if ((change < 0 && clock.moves_made == 0) || (change > 0 && clock.moves_made == INT16_MAX)) return;
    clock.moves_made = static_cast<int16_t>(clock.moves_made + change);
    if (clock.side == 0) {
        const int32_t number = clock.move_number + change;
        clock.move_number = static_cast<int16_t>(number < 0 ? 0 : number > INT16_MAX ? INT16_MAX : number);
        show_corrected_move_number(clock);
        settextstyle(triplex_font, horiz_dir, time_text_size);
        settextjustify(left_text, top_text);
    }
    show_move_counts(stop);
    show_method_notes(clock, clock.side == stop.running_side);
    record_arbiter_line(clock, record_event::correction, 0, 0, change);
}

// The key's second code, for a cursor or function key; the key's own for
// any other. Gives whether the stop goes on.
bool take_stop_key(stopped_clocks& stop, uint8_t code, uint8_t second) {
    if (code == plus_code) correct_moves(stop, 1);
    if (code == minus_code) correct_moves(stop, -1);
    if (code != 0) return true;
    switch (second) {
    case f9_code: return false;
    case left_code:
    case right_code:
        stop.chosen_side = second == left_code ? 0 : 1;
        show_move_counts(stop);
        break;
    case up_code: correct_time(stop, correction_seconds); break;
    case down_code: correct_time(stop, -correction_seconds); break;
    default: break;
    }
    return true;
}

}  // namespace

bool arbiter_stop_waiting() { return active_timing.arbiter_keys != 0 && extended_key_waiting() == f9_code; }

stop_end run_arbiter_stop(player_clock& running, player_clock& waiting) {
    read_key();
    read_key();
    stopped_clocks stop{};
    stop.sides[running.side & 1] = &running;
    stop.sides[waiting.side & 1] = &waiting;
    stop.running_side = running.side;
    stop.chosen_side = running.side;
    // The running clock stands as its latest pass showed it.
    record_arbiter_line(running, record_event::stop, turn_seconds_so_far(running), 0, 0);
    show_stop(stop);
    for (;;) {
        const uint8_t code = read_key();
        // Esc ends the game from the stop, as from a turn; once the input
        // has ended every read is Esc, so a closed window never waits here.
        if (code == esc_key_code) return stop_end::ended;
        const uint8_t second = code == 0 ? read_key() : 0;
        if (!take_stop_key(stop, code, second)) break;
    }
    hide_stop();
    const int32_t stopped_seconds = resume_timed_turn(running);
    record_arbiter_line(running, record_event::resume, stopped_seconds, 0, 0);
    return stop_end::resumed;
}
