// The command line's timing options, one for each row of the table in
// clock/timing_methods.h, and the record of times. Read into fixed fields;
// nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock/timing_rules.h"

constexpr size_t record_path_size = 256;

struct timing_options {
    timing_rules rules{};
    uint16_t given = 0;                       // a bit for each row given, in the table's order
    char record_path[record_path_size] = "";  // empty: no record
};

enum class option_taken { not_ours, taken, refused };

// Whether an option's name (name_length characters, without "--") is wanted.
bool option_is_named(const char* name, size_t name_length, const char* wanted);

// One option, its name without the leading "--" (name_length characters)
// and its value after '=' (nullptr when none is given). On refused, one
// line in message says why.
option_taken take_timing_option(const char* name, size_t name_length, const char* value, timing_options& options,
                                char* message, size_t message_size);

// What the options ask of each other and of the mode, once all are read.
bool check_timing_options(const timing_options& options, int16_t word_game, char* message, size_t message_size);

// Whether the command line gave the method's option (its name without "--").
bool timing_option_given(const timing_options& options, const char* option);

// --help's lines for the methods, in the table's order, after the length
// characters text holds already; never past size. Gives the new length.
size_t append_timing_help(char* text, size_t size, size_t length);
