// What the page's JavaScript (web_library.js) gives the host. Times are
// milliseconds of the page's monotonic clock. kv_ marks the calls that
// library gives the program: emscripten's library functions share one
// global namespace with the page's glue code, and the prefix keeps ours
// apart from it.
#pragma once

#include <cstdint>

extern "C" {
double kv_now_ms();
// Hands the thread back to the browser for at most timeout_ms; returns
// early when input arrives. (Asynchronous: the program's stack is kept.)
void kv_wait(double timeout_ms);
// Hands the thread back for good: the program has ended.
void kv_halt();

// Puts a rectangle of RGBA pixels, rows packed, on the canvas, which is
// first made picture_width x picture_height.
void kv_draw(const uint8_t* rgba, int x, int y, int width, int height, int picture_width, int picture_height);

// Whether the page's audio runs (not before a gesture allows it, nor when
// muted or unavailable).
int kv_audio_running();
// Whether the page holds the looping second of the tone at frequency_hz;
// kv_tone_samples hands it one, count samples at sample_rate_hz.
int kv_has_tone(int frequency_hz);
void kv_tone_samples(int frequency_hz, const int16_t* samples, int count, int sample_rate_hz);
void kv_speaker(int on, int frequency_hz, double at_ms);

// One line of standard output (UTF-8, no line end), one line of the event
// log when the address asks for it (kv_log_wanted).
void kv_stdout_line(const char* text, int length);
int kv_log_wanted();
void kv_log_line(const char* text, int length);

// Announcements (--announce): the latest one, and both clocks' time texts
// with whose clock runs (0 White, 1 Black, -1 none) when they change.
void kv_announce(const char* text, int length);
void kv_clocks(const char* white, const char* black, int mover);

// For the table view: what the screen says (web_table.cpp gives the
// record's lines), and whether the program reads a key (0) or runs (1),
// whose turn the play screen marks (-1: none) and whether it has passed.
void kv_table_screen(const char* record, int length);
void kv_table_state(int program_state, int turn_side, int turn_passed);
// One place of the play screen's table view (web_table.cpp) and what it now
// shows: the colour of its first text (-1: nothing) and its texts.
void kv_table_place(int place, int colour, const char* text, int length);

// A board of a hall (web_board.h): where the page connects (a JSON
// document: broker, hall, board, topic, client_id, user, keepalive_seconds),
// then each state and turn as the hall has them, and the program's end
// after its last state.
void kv_board_begin(const char* link, int length);
void kv_board_state(const char* message, int length);
void kv_board_turn(const char* message, int length);
void kv_board_ended();

// The program refused its command line, for this reason (one line, UTF-8);
// kv_ended follows with the code.
void kv_refused(const char* text, int length);
void kv_ended(int exit_code);
}
