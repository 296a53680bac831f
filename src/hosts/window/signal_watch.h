// SIGINT, SIGTERM and SIGHUP as events: a thread takes them with sigwait,
// so they wake the event loop at once (a handler could not) and no signal
// handler runs inside SDL or the program.
#pragma once

// Blocks the three signals in the calling thread, so every thread made
// afterwards inherits the block. Call before SDL starts any thread.
void block_end_signals();
// Lifts the block again (when the window cannot start after all).
void unblock_end_signals();

// Starts the thread that takes the blocked signals. Each one pushes an
// SDL_QUIT event and makes signal_wake_fd() readable.
bool start_signal_watch();

// Readable once a signal has come; -1 before start_signal_watch.
int signal_wake_fd();

// The first signal that came, 0 before any.
int signal_taken();

// If a signal came: the program ends as that signal ends a program
// (128 + its number to the shell). Returns only when none came.
void end_by_signal_taken();

// From now on a signal only makes the fd readable: SDL is about to shut
// down and its event queue must not be touched.
void stop_signal_events();
