#include "game/game_loop.h"

#include "clock/play_screen_layout.h"
#include "clock/timed_turn.h"
#include "clock/turn_runner.h"
#include "clock/word_game_mode.h"
#include "game/program_options.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"
#include "sound/beeps.h"

namespace {

void prepare_first_turn(player_clock& clock) {
    clock.has_moved = 0;
    clock.in_overtime = 0;
    clock.shown_total = 0;
    clock.first_start = time_now();
}

// The counter stops at 32,767 instead of wrapping to a negative number that
// would not fit the five-character move text.
void advance_move_number(player_clock& white) {
    if (white.move_number < INT16_MAX) ++white.move_number;
}

}  // namespace

void draw_text_in_colour(int16_t x, int16_t y, const char* text, int16_t colour) {
    setcolor(colour);
    outtextxy(x, y, text);
}

void run_game(player_clock& white, player_clock& black) {
    // Every timing method starts from the options in force.
    reset_turn_timings();
    beep();
    start_graphics(play_background_colour);
    // Drawn with the settings right after start-up: the 8x8 bitmap font.
    if (word_game_mode == 1) draw_text_in_colour(banner_x, banner_y, "Word Game Mode", banner_colour);
    // The report at the end is the game's result, and the record's last
    // line its running turn: a signal must not lose them.
    const bool keeps_record = record_is_kept();
    if (word_game_mode == 1 || keeps_record) signals_end_the_game();
    if (keeps_record) note_game_began();

    prepare_first_turn(white);
    advance_move_number(white);
    show_move_number(white);
    run_turn(white, black);
    beep();
    // Black's first stamp is taken only now, so its first turn is timed
    // from its own start.
    prepare_first_turn(black);
    run_turn(black, white);
    double_beep();

    for (;;) {
        advance_move_number(white);
        show_move_number(white);
        run_turn(white, black);
        beep();
        run_turn(black, white);
        double_beep();
    }
}
