// The key script: what is typed when, and when the screen is saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class script_event_kind : uint8_t { key, shot };

struct script_event {
    int64_t time_ms;
    script_event_kind kind;
    uint8_t code;           // key: the code the program reads
    std::string shot_name;  // shot: a file name ending .png or .txt
};

// The PC stands still from start_ms to end_ms, as a stopped process or a
// suspended laptop does: the program runs no step while its clock moves on.
struct script_stall {
    int64_t start_ms;
    int64_t end_ms;
};

struct parsed_script {
    std::vector<script_event> events;  // in script order, times never fall
    std::vector<script_stall> stalls;  // in order, never overlapping
    int64_t end_ms = 0;                // the script clock's last value: input ends here
};

// Largest time a script or an option may name, so later arithmetic
// (samples, origins) cannot overflow.
constexpr int64_t max_script_ms = 10'000'000'000'000LL;

// Seconds written as a decimal ("2", "1.5", ".25"), in whole milliseconds
// rounded to the nearest. A leading '-' only when allow_negative. False for
// anything else or beyond max_script_ms.
bool parse_seconds_as_ms(std::string_view text, bool allow_negative, int64_t& milliseconds);

// False for a malformed script, with error naming the offending token.
bool parse_script(std::string_view text, parsed_script& script, std::string& error);
