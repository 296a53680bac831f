// An announcement being put together: parts joined as sentences, in a
// buffer of its own (the reader allocates nothing).
#pragma once

#include <cstddef>

constexpr size_t announcement_size = 512;

struct announcement {
    char text[announcement_size];
    size_t length;
};

// Adds part as a sentence of its own. flowing: a part that begins in lower
// case goes on the sentence before it, as the title's lines do
// ("Kalvendrome", "by", "the Kalvendrome authors").
void add(announcement& out, const char* part, bool flowing = false);

// One line of the program's text with its runs of blanks made one, its
// ends trimmed, and "(s)" after a number said as a listener hears it.
void add_line(announcement& out, const char* begin, const char* end);

// A full stop after what it holds.
void end_sentence(announcement& out);
