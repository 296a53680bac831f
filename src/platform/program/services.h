// What the program takes from the operating system, the BIOS and the
// run-time library: console, keyboard, speaker, time, random numbers, exit.
#pragma once

#include <cstddef>
#include <cstdint>

// Whole seconds of a monotonic clock; only differences mean anything.
int32_t time_now();

void seed_random(uint16_t seed);
int16_t random_number();  // 0..32767

// snprintf into buffer, never past its size.
void format_text(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Standard output: a line feed starts a new line at column 1.
void print_stdout(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Text console: at the cursor, in the current text colour. A line feed moves
// down one row in the same column; past column 80 the text goes on at
// column 1 of the next row; the screen scrolls at the bottom.
void console_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void clear_console();
void set_text_colour(int16_t colour);  // 0..15, +128 to blink
void hide_cursor();

// A typed line with echo into buffer (at most size - 1 characters and the
// terminator). At the end of input nothing is stored.
void read_line(char* buffer, size_t size);
int32_t parse_number(const char* text);

// What read_key gives for the Esc key.
constexpr uint8_t esc_key_code = 27;

uint8_t read_key();       // waits; an extended key gives 0, then its code
uint8_t read_key_echo();  // the same, echoed at the cursor
int16_t key_available();  // nonzero if a code waits
// The code an extended key (a cursor or function key) gives after its 0,
// when such a key waits first in the keyboard buffer, as the BIOS lets a
// program look at the next key without taking it; -1 for any other.
int16_t extended_key_waiting();

void speaker_on(uint16_t frequency_hz);
void speaker_off();
void wait_ms(uint16_t milliseconds);
void wait_seconds(uint16_t seconds);

// The record of a game's turns: lines added after what the file already
// holds (never emptied), each written whole in one go and handed to the
// disk before the clock goes on. The header is written when the file holds
// nothing yet. False when the file cannot be opened. A line that cannot be
// written is lost and the clock goes on; exit_program then ends with
// exit_record_lost and the front end tells the player. Lines go nowhere
// while no file is open; exit_program closes it.
bool open_record_file(const char* path, const char* header);
void write_record_line(const char* line);
// Whether the record's lines go anywhere: a file is open, or a front end
// listens to them (a board of a tournament hall).
bool record_is_kept();

// The exit code of a program whose record lost lines (EX_IOERR).
constexpr int16_t exit_record_lost = 74;

// The calendar's date and time now, for the record: ISO 8601 with the
// offset from UTC (2025-03-01T14:05:09+01:00, or ...Z in UTC).
void format_date_and_time(char* buffer, size_t size);

// Why the key read last came without a key being typed: the input ended
// for good ("input_ended": the window closed, the terminal went away) or
// a signal ended the game ("SIGTERM"). nullptr for a typed key.
const char* how_input_ended();

[[noreturn]] void exit_program(int16_t exit_code);

// From here on a signal that would end the program (SIGINT, SIGTERM,
// SIGHUP) ends the game as Esc would instead, so that what the program
// prints at its end is not lost.
void signals_end_the_game();
