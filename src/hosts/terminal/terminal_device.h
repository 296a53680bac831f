// The terminal device: raw mode that keeps the signal keys, and putting
// the terminal back as it was found on every way out, signals included.
#pragma once

#include <cstddef>
#include <string>

namespace terminal {

// Opens /dev/tty and saves its settings; false with the reason otherwise.
bool open_terminal_device(int& fd, std::string& why_not);

// Characters one by one, no echo, no translation; Ctrl-C, Ctrl-Z and
// Ctrl-\ still signal.
void enter_raw_mode();

// What puts the screen back (attributes, cursor, modes, the normal screen,
// where the shell goes on) if the program ends now. The host keeps it up to
// date; the signal handlers write it as it stands. Room for a text screen
// painted whole; longer sequences are cut.
constexpr size_t restore_sequence_capacity = 16384;
void set_restore_sequence(const std::string& sequence);

// Writes the restore sequence and puts the saved settings back.
void restore_terminal();

// INT, TERM, HUP, QUIT: restored, then the signal's own ending (128 + its
// number). SEGV, ABRT, BUS, FPE, ILL: restored, then the crash goes on.
// TSTP: restored, stopped; on CONT raw again and a redraw asked for. WINCH:
// a redraw asked for at the new size.
void install_signal_handlers();

// From now on INT, TERM and HUP are only noted, for the program to end the
// game through its own paths (its report first); QUIT still ends the
// program at once.
void signals_end_the_game();
// The signal noted so, or 0.
int game_ending_signal_number();
// Readable once such a signal has come; drain_signal_wakes empties it.
int signal_wake_fd();
void drain_signal_wakes();
// After restore_terminal: the noted signal's own ending, if one came.
void end_by_game_ending_signal();

// Whether the terminal came back after a stop, or changed size, since the
// last call.
bool take_resumed();
bool take_resized();

// Writes all of bytes to the terminal, waiting for it as long as it takes;
// signals are handled meanwhile (a handler that ends the program first
// cancels any sequence left half written).
void write_terminal(const std::string& bytes);

// The terminal's size in cells and, when it says, in pixels.
void terminal_dimensions(int& columns, int& rows, int& width_pixels, int& height_pixels);

}  // namespace terminal
