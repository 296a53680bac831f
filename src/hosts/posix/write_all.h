// Writes every byte, through interruptions and a full non-blocking pipe;
// stops at a real error (a closed pipe, a full disk), since what is lost
// then would be lost on a PC too. Safe in a signal handler.
#pragma once

#include <cstddef>

void write_all(int fd, const char* bytes, size_t length);
