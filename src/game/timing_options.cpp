/*
 * Matches each option name against the timing_methods table, lets the row found read its value
 * into the shared rules, and notes the row in the bits of given. The record of times is handled
 * ahead of the table, since it has no row there. Options are taken one at a time;
 * check_timing_options belongs after the last of them, because it compares options with each other
 * and with the mode. The help is built from the same table, so a new row appears there without
 * further work.
 */
#include "game/timing_options.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "clock/timing_methods.h"

namespace {

// The record of times is no timing method, but an option like theirs.
const char record_option[] = "record";
const char record_example[] = "game.csv";

// The row whose option this is, or -1.
int16_t row_named(const char* name, size_t name_length) {
    // The index found here is also the row's bit in given, which is 16 bits wide and so has room
    // for rows 0 to 15.
    for (size_t row = 0; row < timing_methods.size(); ++row)
        if (option_is_named(name, name_length, timing_methods[row]->option)) return static_cast<int16_t>(row);
    return -1;
}

// "--OPTION needs a value (--OPTION=EXAMPLE)".
option_taken needs_a_value(const char* option, const char* example, char* message, size_t message_size) {
    // For the record this reads "--record needs a value (--record=game.csv)".
    std::snprintf(message, message_size, "--%s needs a value (--%s=%s)", option, option, example);
    return option_taken::refused;
}

option_taken take_record(const char* value, timing_options& options, char* message, size_t message_size) {
    // "--record" arrives as nullptr and "--record=" as an empty string. Both are refused, because
    // an empty record_path already means that no record is kept.
    if (value == nullptr || value[0] == '\0')
        return needs_a_value(record_option, record_example, message, message_size);
    const size_t length = std::strlen(value);
    // A name of 255 characters just fits with its terminator. A longer one is refused, not cut,
    // since a cut name would be another file.
    if (length >= record_path_size) {
        std::snprintf(message, message_size, "--record: a file name of at most %zu characters", record_path_size - 1);
        return option_taken::refused;
    }
    std::memcpy(options.record_path, value, length + 1);
    return option_taken::taken;
}

// Formats after the length characters text holds, never past size; gives
// the new length.
size_t append(char* text, size_t size, size_t length, const char* format, ...) __attribute__((format(printf, 4, 5)));
size_t append(char* text, size_t size, size_t length, const char* format, ...) {
    va_list values;
    va_start(values, format);
    // Needs length below size, or the room left would wrap round to a huge number.
    const int written = std::vsnprintf(text + length, size - length, format, values);
    va_end(values);
    // vsnprintf gives the length it wanted, not what fitted. With size 100, length 90 and 30
    // characters wanted, 9 fit and the result is 99, not 120, so the next call still starts inside
    // the buffer.
    return written < 0 ? length : std::min(length + static_cast<size_t>(written), size - 1);
}

}  // namespace

bool option_is_named(const char* name, size_t name_length, const char* wanted) {
    // Comparing the lengths first keeps "rec" from matching "record"; strncmp then reads no
    // further than name_length, as name need not end there.
    return std::strlen(wanted) == name_length && std::strncmp(name, wanted, name_length) == 0;
}

option_taken take_timing_option(const char* name, size_t name_length, const char* value, timing_options& options,
                                char* message, size_t message_size) {
    if (option_is_named(name, name_length, record_option)) return take_record(value, options, message, message_size);
    const int16_t row = row_named(name, name_length);
    // Not an error: message stays untouched and the caller can look for the name among its other
    // options.
    if (row < 0) return option_taken::not_ours;
    const timing_method& method = *timing_methods[static_cast<size_t>(row)];
    // A flag's read refuses a value itself.
    if (method.example != nullptr && (value == nullptr || value[0] == '\0'))
        return needs_a_value(method.option, method.example, message, message_size);
    // Row 3 sets the bit worth 8. The bit is set before the value is read, so it stays set even
    // when read refuses.
    options.given = static_cast<uint16_t>(options.given | 1U << row);
    return method.read(value, options.rules, message, message_size) ? option_taken::taken : option_taken::refused;
}

bool timing_option_given(const timing_options& options, const char* option) {
    const int16_t row = row_named(option, std::strlen(option));
    // The test for -1 must come before the shift, as shifting by a negative count is undefined.
    return row >= 0 && (options.given >> row & 1U) != 0;
}

bool check_timing_options(const timing_options& options, int16_t word_game, char* message, size_t message_size) {
    for (const timing_method* method : timing_methods) {
        // It is enough for one row of a pair to name the other in not_with.
        if (method->not_with == nullptr || !timing_option_given(options, method->option) ||
            !timing_option_given(options, method->not_with))
            continue;
        std::snprintf(message, message_size, "--%s and --%s cannot both be given", method->not_with, method->option);
        return false;
    }
    if (word_game == 0) {
        for (const timing_method* method : timing_methods) {
            if (method->word_game_only == 0 || !timing_option_given(options, method->option)) continue;
            std::snprintf(message, message_size, "--%s needs Word Game Mode (a first argument beginning with s)",
                          method->option);
            return false;
        }
    }
    // These checks run for every row that has one, given or not, and the first to refuse leaves
    // its message.
    for (const timing_method* method : timing_methods)
        if (method->check != nullptr && !method->check(options.rules, word_game, message, message_size)) return false;
    return true;
}

size_t append_timing_help(char* text, size_t size, size_t length) {
    for (const timing_method* method : timing_methods) {
        // The options in a column of 20, their lines from column 24 on.
        length = append(text, size, length, "  %-20s  ", method->synopsis);
        for (const char* line = method->help;;) {
            const char* end = std::strchr(line, '\n');
            if (end == nullptr) {
                length = append(text, size, length, "%s\n", line);
                break;
            }
            // The empty string padded to 24 makes the indent: two blanks, the column of 20 and two
            // more. The last line of a help text carries no line feed of its own and leaves the
            // loop above.
            length = append(text, size, length, "%.*s\n%24s", static_cast<int>(end - line), line, "");
            line = end + 1;
        }
    }
    return length;
}
