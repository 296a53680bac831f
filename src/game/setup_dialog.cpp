#include "game/setup_dialog.h"

#include "clock/timed_turn.h"
#include "platform/program/services.h"

namespace {

constexpr int16_t white_question_colour = 11;
constexpr int16_t black_question_colour = 4;
constexpr int16_t option_colour = 14;
constexpr int16_t start_prompt_colour = 128 + 2;

// Shared by every numeric question and empty at first, so an answer that
// never comes (input ended) reads as 0 or as the previous answer.
char answer[4] = "";

int16_t read_number_answer() {
    read_line(answer, sizeof answer);
    int16_t value = static_cast<int16_t>(parse_number(answer));
    // A negative time would give a clock whose flag never falls, a negative
    // warning minute a warning that never sounds: both count as 0.
    return value < 0 ? 0 : value;
}

bool read_yes() {
    uint8_t key = read_key_echo();
    return key == 'y' || key == 'Y';
}

void fill_clock(player_clock& clock, int16_t hours, int16_t minutes, int16_t side) {
    if (hours == 0 && minutes == 0) hours = 2;
    clock.hours = hours;
    clock.minutes = minutes;
    clock.seconds = 0;
    clock.move_number = 0;
    clock.budget = shown_seconds(clock);
    clock.side = side;
}

// A time control gives the starting time, to the second.
void fill_clock_from_control(player_clock& clock, int32_t seconds, int16_t side) {
    clock.hours = static_cast<int16_t>(seconds / 3600);
    clock.minutes = static_cast<int16_t>(seconds % 3600 / 60);
    clock.seconds = seconds % 60;
    clock.move_number = 0;
    clock.budget = seconds;
    clock.side = side;
}

}  // namespace

void setup_dialog(player_clock& white, player_clock& black) {
    answer[0] = '\0';
    clear_console();

    // The long runs of blanks rely on the console: a line feed keeps the
    // column and text past column 80 goes on at the next row, which puts
    // each option question on its own row, centred.
    int32_t white_seconds = 0;
    int32_t black_seconds = 0;
    if (starting_time_from_control(0, white_seconds) && starting_time_from_control(1, black_seconds)) {
        // The time control gives both times: only the options are asked.
        fill_clock_from_control(white, white_seconds, 0);
        fill_clock_from_control(black, black_seconds, 1);
    } else {
        set_text_colour(white_question_colour);
        console_print("\n                              WHITE hours: ");
        int16_t hours = read_number_answer();
        console_print("                              WHITE minutes: ");
        int16_t minutes = read_number_answer();
        fill_clock(white, hours, minutes, 0);

        set_text_colour(black_question_colour);
        console_print("\n                              BLACK hours: ");
        hours = read_number_answer();
        console_print("                              BLACK minutes: ");
        minutes = read_number_answer();
        fill_clock(black, hours, minutes, 1);
    }

    set_text_colour(option_colour);
    console_print("\n\n                         Enable flashing clock ticks? ");
    int16_t flash = read_yes() ? 1 : 0;
    white.flash_ticks = black.flash_ticks = flash;

    console_print("\n                                                      Enable time warning? ");
    if (read_yes()) {
        white.time_warning = black.time_warning = 1;
        console_print("                                                          At how many minutes? ");
        int16_t warn_minutes = read_number_answer();
        white.warn_minutes = black.warn_minutes = warn_minutes;
    } else {
        white.time_warning = black.time_warning = 0;
    }

    set_text_colour(start_prompt_colour);
    hide_cursor();
    print_stdout("\n\n\n\n\n\n\n\n\n\n\n\n");
    console_print("                             PRESS A KEY TO BEGIN");
    // An extended key counts as one press: its second code is taken too.
    while (read_key() == 0) {
    }
}
