#include "game/entry.h"

#include "clock/pause_and_report.h"
#include "clock/timed_turn.h"
#include "game/game_loop.h"
#include "game/program_options.h"
#include "game/setup_dialog.h"
#include "platform/program/services.h"
#include "screens/title_screen.h"

void reset_game_globals() {
    word_game_mode = 0;
    white_overtime = 0;
    black_overtime = 0;
    last_move_text[0] = '\0';
    active_options = program_options{};
    active_timing = timing_rules{};
    reset_turn_timings();
}

void program_main(const program_options& options) {
    // Both records live for the whole run; every other part gets them by
    // reference.
    player_clock white{};
    player_clock black{};

    active_options = options;
    word_game_mode = active_options.word_game;
    active_timing = active_options.timing.rules;
    // Opened only now that a front end runs: a record is never touched by
    // a run that cannot start.
    if (active_options.timing.record_path[0] != '\0') {
        char header[record_line_size];
        format_record_header(header, sizeof header);
        if (!open_record_file(active_options.timing.record_path, header)) exit_program(exit_cannot_create);
    }
    seed_random(static_cast<uint16_t>(time_now()));

    show_title_screen();
    setup_dialog(white, black);
    run_game(white, black);
}
