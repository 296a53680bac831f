// Reading a timing option's value: decimal numbers within bounds, and the
// one line that refuses a value. Nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock/timing_rules.h"

// The most a turn may earn or hold back from one method (an increment, a
// delay), which keeps every sum of times well inside 32 bits.
constexpr int32_t most_added_seconds = 3600;

// Decimal digits only, no sign, at most `most`; advances text past them.
bool read_number(const char*& text, int32_t most, int32_t& number);

// Two numbers from 1 to their most, parted by separator, and nothing
// after: "5x30", "10/300".
bool read_number_pair(const char* text, char separator, int32_t most_first, int32_t most_second, int32_t& first,
                      int32_t& second);

// A whole value that is a number from least to most.
bool read_whole_number(const char* text, int32_t least, int32_t most, int32_t& number);

// Of what was given, a refusal echoes at most this many characters; a
// longer text is cut and ends in "...".
constexpr size_t most_echoed_characters = 40;

// The one way every refusal of the command line is written, in message as
// one line: head, then echoed (what was given: cut as above and to the room
// left, a control character as '?'), then tail. The head and the tail say
// what is wrong and are kept whole where the buffer holds them. Gives
// false.
bool refuse_echoing(char* message, size_t message_size, const char* head, const char* echoed, const char* tail);

// "--OPTION=VALUE: WHY" in message, through refuse_echoing; gives false.
bool refuse(char* message, size_t message_size, const char* option, const char* value, const char* why);

// The seconds of a delay, 0 to 3600.
bool read_delay_seconds(const char* option, const char* value, int32_t& seconds, char* message, size_t message_size);

// A flag's value: none may be given.
bool read_flag(const char* option, const char* value, int16_t& flag, char* message, size_t message_size);

// A method that takes over when the main time runs out (byo-yomi, Canadian
// overtime) or the hourglass stands alone: with none of the others, no
// delay, a main time without increments or move counts, and not in Word
// Game Mode, whose overtime is its own. False with one line in message
// when the settings give it company; `self` is its option.
bool stands_alone(const char* self, const timing_rules& rules, int16_t word_game, char* message, size_t message_size);
