// The record file (--record) as the front ends see it: checked before
// anything starts, and what went wrong with it told once the program has
// ended and its screen is gone.
#pragma once

#include <cstddef>

// Whether the record file can be written, leaving it as it is: a new file
// is made and removed again, an existing one opened for adding only. A
// FIFO must have a reader; its descriptor is kept for the game, since
// closing it would show the reader the end. If not, why, in message (one
// line).
bool record_file_can_be_written(const char* path, char* message, size_t message_size);

// Once the program has ended: one line saying that the record could not be
// opened, or how many of its lines were lost and why; nullptr when all went
// well. Front ends print it on standard error after their screen is gone.
const char* record_file_notice();
