// A board of a tournament hall (--hall): what the clock shows and each line
// of its record go to the hall's broker, through a link with a thread of
// its own. It watches the screen and listens to the record through the
// platform's hooks; the program knows nothing of it.
#pragma once

#include <cstddef>

#include "game/program_options.h"
#include "hosts/hall/hall_options.h"

// Exit codes when the board cannot report: no libmosquitto (EX_UNAVAILABLE),
// a queue file that cannot be kept (EX_CANTCREAT).
constexpr int exit_hall_unavailable = 69;
constexpr int exit_hall_queue = 73;

// Before any front end starts: loads the library and opens the board's
// queue file. False, with one line in message and the exit code, when it
// cannot.
bool prepare_hall_board(const hall_options& hall, const program_options& program, int& exit_code, char* message,
                        size_t message_size);

// Once the front end is installed: the screen's watcher and the record's
// listener are installed and the link starts. The program's end sends the
// last state and waits a moment for the broker to take what is left.
void begin_hall_board();

// Whether this build can report to a hall at all.
bool hall_board_built();
