#include "clock/pause_and_report.h"

#include "clock/play_screen_layout.h"
#include "clock/timing_rules.h"
#include "clock/word_game_mode.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"
#include "sound/beeps.h"

int16_t white_overtime = 0;
int16_t black_overtime = 0;

namespace {

const char* const pause_notice = "***paused***";

// More than 32,767 s (9:06:07) of overtime does not fit the 16-bit total;
// it stops there instead of wrapping to a negative number, so the report
// never shows negative minutes or points.
int16_t saturated_overtime(int32_t seconds) {
    if (seconds > INT16_MAX) return INT16_MAX;
    if (seconds < INT16_MIN) return INT16_MIN;
    return static_cast<int16_t>(seconds);
}

void print_player_report(const char* name, int16_t overtime) {
    print_stdout("%s has %d minute(s) and %d second(s) of overtime.\n", name, overtime / 60, overtime % 60);
    print_stdout("Penalty points for %s = %d.\n\n", name, penalty_points(overtime));
}

}  // namespace

// The overtime shown: at a turn's end the folded budget, and what the
// arbiter corrected it to while the clocks stood.
void record_overtime(const player_clock& clock) {
    if (clock.in_overtime != 1) return;
    if (clock.side == 0)
        white_overtime = saturated_overtime(shown_seconds(clock));
    else
        black_overtime = saturated_overtime(shown_seconds(clock));
}

void pause_clock() {
    double_beep();
    beep();
    setcolor(pause_colour);
    outtextxy(pause_x, pause_y, pause_notice);
    // A function or cursor key is taken whole: its 0, then its code.
    while (read_key() == 0) {
    }
    setcolor(play_background_colour);
    outtextxy(pause_x, pause_y, pause_notice);
}

void quit_with_report() { end_with_report(2); }

void end_with_report(int16_t exit_code) {
    closegraph();
    if (word_game_mode == 1) {
        print_player_report("White", white_overtime);
        print_player_report("Black", black_overtime);
    }
    exit_program(exit_code);
}
