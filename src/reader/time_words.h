// A clock's time text ("01:03:20") as the words an announcement says
// ("1 hour 3 minutes 20 seconds"), and the program's other words as a
// listener hears them.
#pragma once

#include <cstddef>
#include <cstdint>

struct clock_time {
    int32_t hours;
    int32_t minutes;
    int32_t seconds;
};

// Reads "HH:MM:SS" as the clock writes it (each part at least two
// characters, a minus sign counting as one).
// False for anything else, such as a time text half erased.
bool parse_time_text(const char* text, clock_time& time);

// The time in words; seconds only when with_seconds (or when they are all
// there is). Zero parts are left out; nothing at all is "0 seconds".
void time_in_words(const clock_time& time, bool with_seconds, char* words, size_t size);

// text with each "(s)" that follows a number and its word said as heard:
// "1 minute(s)" as "1 minute", "0 second(s)" as "0 seconds". Any other
// "(s)" stays.
void plurals_as_heard(const char* text, char* heard, size_t size);
