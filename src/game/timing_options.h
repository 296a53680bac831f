// The command line's timing options: time controls, the two delays, Word
// Game Mode's tournament rules and the record of times. Read into fixed
// fields; nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock/timing_rules.h"

constexpr size_t record_path_size = 256;

struct timing_options {
    timing_rules rules{};
    int16_t delay_given = 0;
    int16_t bronstein_given = 0;
    char record_path[record_path_size] = "";  // empty: no record
};

enum class option_taken { not_ours, taken, refused };

// One option, its name without the leading "--" (name_length characters)
// and its value after '=' (nullptr when none is given). On refused, one
// line in message says why.
option_taken take_timing_option(const char* name, size_t name_length, const char* value, timing_options& options,
                                char* message, size_t message_size);

// What the options ask of each other and of the mode, once all are read.
bool check_timing_options(const timing_options& options, int16_t word_game, char* message, size_t message_size);

// Reads TC (one control, or WHITE,BLACK) into the two controls; false with
// the reason in message.
bool parse_time_control(const char* text, time_control (&controls)[2], char* message, size_t message_size);
