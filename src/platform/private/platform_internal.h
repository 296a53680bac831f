// Shared by the platform's service files; nothing outside the platform
// includes this.
#pragma once

#include <cstdint>

// Something a viewer could see or hear happened (a wait, a tone, a key
// taken): the next key_available must poll without sleeping.
void note_activity();

// Shows the screen when it changed since it was last shown.
void present_if_changed();

// Waits for the next key code and takes it; Esc once input has ended.
uint8_t take_key_code();
// The key queue's taking end: the next code (one waits).
uint8_t pop_key_code();
// How many keys the queue holds, as the installed front end wants.
uint16_t installed_key_queue_keys();

// The text screen, as the console services and standard output write it.
void console_put_character(uint8_t character, uint8_t attribute);
void console_keep_attribute_put(uint8_t character);  // as the BIOS teletype does
void console_line_feed();                            // one row down, same column, scrolling at the bottom
void console_new_line();                             // column 1 of the next row
void console_back_space();

// Back to start-up for the services' own state outside the model.
void reset_keyboard_state();
void reset_random_state();
// The record file closed; false when it lost lines (record_file_notice
// says how many). Reset also drops a FIFO the check kept.
bool close_record_file();
void reset_record_file();

// Whether a key code waits or input has ended: what a key wait waits for.
bool key_queued();

// The installed screen watcher (front_ends/screen_watch.h), fed by the
// services: a look at the screen before the program waits, the console's
// text as written, and the keys as they arrive (true: taken by the
// watcher). Nothing happens while none is installed.
void watch_look(bool waits_for_key);
// The program sleeps in a key wait from now (true) until false; a key the
// watcher takes meanwhile makes an answer due until the next look for a
// key, which is what ends the sleep early.
void watch_key_wait(bool waiting);
bool watch_answer_due();
void watch_console_text(const char* text);
void watch_console_character(uint8_t code);
void watch_console_erase();
bool watch_takes_key(uint8_t code);
// The watchers added beside the installed one, all removed (a reset).
void remove_screen_watchers();

// The installed record listener (front_ends/record_listen.h): each line of
// the record as it is written, and the program's end.
void tell_record_line(const char* line);
void tell_program_ends(int exit_code);
bool record_listened();
