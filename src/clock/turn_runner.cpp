#include "clock/turn_runner.h"

#include <cstring>

#include "clock/arbiter_stop.h"
#include "clock/pause_and_report.h"
#include "clock/play_screen_layout.h"
#include "clock/side_notes.h"
#include "clock/time_text_erase.h"
#include "clock/timed_turn.h"
#include "clock/word_game_mode.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"
#include "sound/beeps.h"

namespace {

constexpr uint8_t lower_p_code = 112;
constexpr uint8_t upper_p_code = 80;

void draw_time_text(player_clock& clock, const char* text) {
    setcolor(clock.colour);
    outtextxy(time_x(clock.side), time_y, text);
    std::memcpy(clock.shown_text, text, shown_text_size);
}

void show_out_of_time(const player_clock& clock) {
    const char* message = clock.side == 1 ? "Black out of time." : "White out of time.";
    setcolor(out_of_time_colour);
    settextstyle(triplex_font, horiz_dir, 1);
    outtextxy(out_of_time_x, out_of_time_y, message);
    outtextxy(out_of_time_x, press_a_key_y, "PRESS A KEY");
}

// The flag has fallen for good: the turn is recorded, and after a key the
// game ends, in Word Game Mode with the report of both players' overtime
// and points.
[[noreturn]] void lose_on_time(player_clock& clock) {
    fold_into_budget(clock);
    clock.has_moved = 1;
    show_method_notes(clock, false);
    record_turn(clock, 0, record_event::flag);
    record_overtime(clock);
    show_out_of_time(clock);
    read_key();
    end_with_report(1);
}

// The time a turn earned is on the waiting clock at once: the old text goes
// (drawn again in the background colour) and the new one is drawn whole.
void show_earned_time(player_clock& clock, int32_t earned_seconds) {
    clock.budget += earned_seconds;
    clock.shown_total = clock.budget;
    split_shown_total(clock);
    char text[shown_text_size];
    format_time_text(clock, text);
    setcolor(play_background_colour);
    outtextxy(time_x(clock.side), time_y, clock.shown_text);
    draw_time_text(clock, text);
}

// A pass held up across zero (a stopped or suspended process, a pass late
// by more than a second) would jump from time left straight to negative
// time, never show 00:00:00, and the flag would never fall. Such a clock
// stops at zero in that pass instead. Gives whether it did.
bool stop_at_zero(player_clock& clock, int32_t shown_before) {
    if (clock.in_overtime != 0 || shown_before <= 0 || clock.shown_total >= 0) return false;
    clock.shown_total = 0;
    clock.hours = 0;
    clock.minutes = 0;
    clock.seconds = 0;
    return true;
}

// The time stamp at which the clock's time ran out.
int32_t zero_moment(const player_clock& clock) { return wrapping_add(counting_from(clock), clock.budget); }

// past_zero: the clock was stopped at zero after running past it; the
// overtime then counts from the moment the time ran out, so the seconds
// beyond zero are not lost.
void switch_to_overtime(player_clock& clock, bool past_zero) {
    clock.in_overtime = 1;
    clock.turn_start = past_zero ? zero_moment(clock) : counted_time_now(clock);
    clock.flag_fell_this_turn = 1;
    // In the first turn the overtime is still counted against the starting
    // budget, from first_start.
    if (clock.has_moved == 1) clock.budget = 0;
    erase_changed_digits(clock);
}

// The waiting clock as the running one's turn left it so far: what the
// hourglass gives it shows each second. Under every other method it gains
// nothing and is never touched.
int32_t gain_shown = 0;

void show_waiting_gain(const player_clock& running, player_clock& waiting, bool turn_over) {
    const int32_t gain = waiting_gain(running);
    if (gain == gain_shown && (!turn_over || gain == 0)) return;
    const int32_t shown_before = shown_seconds(waiting);
    waiting.shown_total = wrapping_add(waiting.budget, gain);
    if (turn_over) {
        waiting.budget = waiting.shown_total;
        gain_shown = 0;
    } else {
        gain_shown = gain;
    }
    if (waiting.shown_total == shown_before) return;
    split_shown_total(waiting);
    // A clock never drawn (Black's, before its first turn) shows its time
    // when its turn begins.
    if (waiting.shown_text[0] == '\0') return;
    char text[shown_text_size];
    format_time_text(waiting, text);
    erase_changed_digits(waiting);
    draw_time_text(waiting, text);
}

void redraw_second(player_clock& clock) {
    char text[shown_text_size];
    format_time_text(clock, text);
    erase_changed_digits(clock);
    draw_time_text(clock, text);

    if (clock.seconds == 0 && clock.minutes == clock.warn_minutes && clock.hours == 0 && clock.time_warning == 1)
        warning_tune();

    if (clock.flash_ticks == 1) {
        int32_t r1 = random_number();
        int32_t r2 = random_number();
        setfillstyle(static_cast<int16_t>(r2 * 11 / 32768), static_cast<int16_t>(r1 * 15 / 32768));
        bar(flash_left, flash_top, flash_right, flash_bottom);
    }
}

void run_pass(player_clock& clock, player_clock& waiting) {
    const int32_t previous_seconds = clock.seconds;
    const int32_t shown_before = shown_seconds(clock);
    update_shown_time(clock, counted_time_now(clock));
    const bool past_zero = stop_at_zero(clock, shown_before);
    const int32_t counted_total = clock.shown_total;
    // A method's flag rule (the cap on overtime) may set the clock.
    const bool lost = apply_flag_rules(clock);
    if (clock.in_overtime == 1) clock.colour = overtime_colour;
    if (clock.seconds != previous_seconds || clock.shown_total != counted_total || lost) redraw_second(clock);
    if (lost) {
        flag_fall_tune();
        lose_on_time(clock);
    }

    if (flag_has_fallen(clock) == 1 && word_game_mode == 0) lose_on_time(clock);
    // Asked again on purpose: in Word Game Mode the flag-fall signal sounds
    // in pairs while the clock shows 00:00:00.
    if (flag_has_fallen(clock) == 1 && word_game_mode == 1 && clock.flag_fell_this_turn == 0)
        switch_to_overtime(clock, past_zero);
    show_method_notes(clock, true);
    show_waiting_gain(clock, waiting, false);
}

void start_turn(player_clock& clock) {
    clock.flag_fell_this_turn = 0;
    clock.colour = clock.side == 0 ? white_colour : black_colour;
    setcolor(clock.colour);
    settextstyle(triplex_font, horiz_dir, time_text_size);
    settextjustify(left_text, top_text);
    draw_turn_bars(clock);
    clock.turn_start = time_now();
    begin_timed_turn(clock);
    outtextxy(side_name_x(clock.side), side_name_y, side_name(clock));

    char text[shown_text_size];
    format_time_text(clock, text);
    erase_changed_digits(clock);
    draw_time_text(clock, text);
    gain_shown = 0;
    show_method_notes(clock, true);
}

// Passes until a key ends the turn; the arbiter's stops come in between.
// Gives ended when the game ends from one, else resumed.
stop_end run_until_key(player_clock& clock, player_clock& waiting) {
    for (;;) {
        while (key_available() == 0) run_pass(clock, waiting);
        if (!arbiter_stop_waiting()) return stop_end::resumed;
        const stop_end end = run_arbiter_stop(clock, waiting);
        if (end != stop_end::resumed) return end;
    }
}

}  // namespace

void run_turn(player_clock& clock, player_clock& waiting) {
    start_turn(clock);
    const stop_end stop = run_until_key(clock, waiting);

    fold_into_budget(clock);
    clock.has_moved = 1;
    // One code per turn: an extended key's second code ends the next turn.
    // A stop that ended the game took its Esc.
    const uint8_t code = stop == stop_end::resumed ? read_key() : esc_key_code;
    const bool ends_game = code == esc_key_code;
    const bool pauses = code == lower_p_code || code == upper_p_code;
    if (!ends_game && clock.moves_made < INT16_MAX) ++clock.moves_made;
    // A game that ends here earns nothing more; its last turn is recorded.
    const int32_t earned = ends_game ? 0 : earn_time(clock);
    if (earned != 0) show_earned_time(clock, earned);
    show_waiting_gain(clock, waiting, true);
    show_method_notes(clock, false);
    const record_event event = turn_ending(code);
    record_turn(clock, earned, event);
    if (ends_game) {
        record_overtime(clock);
        quit_with_report();
    }
    if (pauses) {
        record_overtime(clock);
        pause_clock();
    }
    record_overtime(clock);
}

void draw_turn_bars(player_clock& clock) {
    setfillstyle(alternating_fill, turn_bar_colour);
    bar(turn_bar_left(clock.side), turn_bar_top, turn_bar_right(clock.side), turn_bar_bottom);
    setfillstyle(solid_fill, play_background_colour);
    clock.other_side = static_cast<int16_t>(1 - clock.side);
    bar(turn_bar_left(clock.other_side), turn_bar_top, turn_bar_right(clock.other_side), turn_bar_bottom);
}

int16_t flag_has_fallen(const player_clock& clock) {
    if (clock.hours == 0 && clock.minutes == 0 && clock.seconds == 0) {
        flag_fall_tune();
        return 1;
    }
    return 0;
}
