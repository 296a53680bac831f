// The arbiter's keys: F9 stops both clocks for corrections of either
// player's time and move count, and F9 again lets the same clock run on
// (the stop itself is clock/arbiter_stop.cpp). In the record, the
// arbiter's trail, each stop and correction is a line of its own, and a
// column says by how many moves a correction changed the count.
#include "clock/option_values.h"
#include "clock/timing_methods.h"
#include "platform/program/services.h"

namespace {

const char option[] = "arbiter";

bool read_arbiter(const char* value, timing_rules& rules, char* message, size_t message_size) {
    return read_flag(option, value, rules.arbiter_keys, message, message_size);
}

void record_values(const player_clock& /*clock*/, const record_facts& line, char* text, size_t size) {
    format_text(text, size, ",%ld", static_cast<long>(line.moves_added));
}

}  // namespace

extern const timing_method arbiter_keys_method = {
    .option = option,
    .synopsis = "--arbiter",
    .help =
        "the arbiter's keys: F9 stops both clocks, F9 again\n"
        "lets the same one run on; while they stand, Left and\n"
        "Right choose White or Black, Up and Down add or take a\n"
        "minute of its time, + and - a move of its count\n"
        "(--arbiter)",
    .read = read_arbiter,
    .record_columns = ",moves_added",
    .record_values = record_values,
};
