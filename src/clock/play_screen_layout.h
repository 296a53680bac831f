// Where the play screen's parts stand, in pixels of the 640x480 screen,
// and their colours: one place for the turn runner, the eraser of the time
// texts, the pause and the game loop.
#pragma once

#include <cstdint>

// The screen behind everything, and the colour that erases a text.
constexpr int16_t play_background_colour = 15;

// A side's time text (Triplex size 5): White's at x 0, Black's at 460.
constexpr int16_t time_text_size = 5;
constexpr int16_t time_y = 300;
constexpr int16_t time_x(int16_t side) { return static_cast<int16_t>(side * 460); }
// Where the 7th and 8th characters of an eight-character time text begin,
// from the text's x: four digits of 28 pixels and two colons of 9.
constexpr int16_t tens_offset = 130;
constexpr int16_t units_offset = 158;

// A side's name above its time, drawn at each of its turns.
constexpr int16_t side_name_y = 100;
constexpr int16_t side_name_x(int16_t side) { return static_cast<int16_t>(side * 530); }

// The bar over the running side, patterned, and the other side's cleared:
// from x 26 to 554, moved 60 to the right for Black, rows 37 to 62.
constexpr int16_t turn_bar_left(int16_t side) { return static_cast<int16_t>(side * 60 + 26); }
constexpr int16_t turn_bar_right(int16_t side) { return static_cast<int16_t>(side * 60 + 554); }
constexpr int16_t turn_bar_top = 37;
constexpr int16_t turn_bar_bottom = 62;

// The square that flashes in a random colour each second, between the times.
constexpr int16_t flash_left = 265;
constexpr int16_t flash_top = 175;
constexpr int16_t flash_right = 365;
constexpr int16_t flash_bottom = 275;

// The flag-fall message and, below it, the request for a key (Triplex size 1).
constexpr int16_t out_of_time_x = 460;
constexpr int16_t out_of_time_y = 440;
constexpr int16_t press_a_key_y = 460;

// The pause notice, above the times.
constexpr int16_t pause_x = 197;
constexpr int16_t pause_y = 130;

// The arbiter's stop: its notice where the pause's stands (Triplex size 5).
constexpr int16_t stop_x = 180;
constexpr int16_t stop_y = 130;
constexpr const char* stop_notice = "Clocks stopped";

// Notes under a side's time, one line for each kind (Triplex size 1, at
// the side's time_x): a time control's period and the moves to it, the
// periods or moves of an overtime, a delay counting down; and while the
// arbiter has the clocks stopped, the side's move count, the chosen one
// marked. Only some options write them.
constexpr int16_t note_size = 1;
constexpr int16_t note_top = 364;
constexpr int16_t note_spacing = 22;
constexpr int16_t note_y(int line) { return static_cast<int16_t>(note_top + line * note_spacing); }
constexpr int16_t note_lines = 3;
constexpr int period_note_line = 0;
constexpr int delay_note_line = 1;
constexpr int stop_note_line = 2;
// The baseline of a note's text, 18 pixels below its top at size 1.
constexpr int16_t note_baseline(int line) { return static_cast<int16_t>(note_y(line) + 18); }
// The chosen side's move count, while the clocks stand, begins with it.
constexpr const char* chosen_mark = "> ";

// The move number, centred at the bottom (Triplex size 1).
constexpr int16_t move_x = 316;
constexpr int16_t move_y = 440;

// Word Game Mode's banner, in the 8x8 bitmap font.
constexpr int16_t banner_x = 260;
constexpr int16_t banner_y = 30;

// Colours: of a side's name and time while its clock runs, White's and
// Black's; of a clock past zero in Word Game Mode; of the bar over the
// running side; of the flag-fall message; of the pause notice; of the move
// number; of Word Game Mode's banner.
constexpr int16_t white_colour = 9;
constexpr int16_t black_colour = 8;
constexpr int16_t overtime_colour = 12;
constexpr int16_t turn_bar_colour = 12;
constexpr int16_t out_of_time_colour = 4;
constexpr int16_t pause_colour = 13;
constexpr int16_t move_colour = 2;
constexpr int16_t banner_colour = 5;
// The arbiter's stop notice, and the chosen side's move count.
constexpr int16_t stop_colour = 4;
