#include "game/entry.h"

#include <cstring>

#include "clock/pause_and_report.h"
#include "game/game_loop.h"
#include "game/setup_dialog.h"
#include "platform/services.h"
#include "screens/title_screen.h"

void reset_game_globals() {
    word_game_mode = 0;
    white_overtime = 0;
    black_overtime = 0;
    last_move_text[0] = '\0';
}

void program_main(int argc, char** argv) {
    // Both records live for the whole run; every other part gets them by
    // reference.
    player_clock white{};
    player_clock black{};

    // Only the first character of the first argument counts, so no option
    // can ever be read from it.
    if (argc > 1 && argv[1] != nullptr && (argv[1][0] == 's' || argv[1][0] == 'S')) word_game_mode = 1;
    seed_random(static_cast<uint16_t>(time_now()));

    show_title_screen();
    setup_dialog(white, black);
    run_game(white, black);
}
