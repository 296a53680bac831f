/*
 * Turns clock texts and program messages into the wording of an announcement. A time can go
 * through parse_time_text, which splits it into three numbers, and on to time_in_words, which
 * joins the parts that are not zero; plurals_as_heard works apart from them, on whole sentences.
 * Nothing is kept between calls. Results go into the caller's buffer, cut to fit and terminated
 * unless its size is zero.
 */
#include "reader/time_words.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Leaves at just past the part, so the caller can check the separator; value is set only on
// success.
bool read_part(const char*& at, int32_t& value) {
    const char* start = at;
    if (*at == '-') ++at;
    if (*at < '0' || *at > '9') return false;
    while (*at >= '0' && *at <= '9') ++at;
    // The clock pads every part to two characters: a shorter one is a
    // text caught half erased.
    if (at - start < 2) return false;
    value = static_cast<int32_t>(std::strtol(start, nullptr, 10));
    return true;
}

// Appends "N unit" or "N units" after what words holds.
void add_part(char* words, size_t size, size_t& length, int32_t value, const char* unit) {
    if (length >= size) return;
    const int written = std::snprintf(words + length, size - length, "%s%d %s%s", length > 0 ? " " : "",
                                      static_cast<int>(value), unit, value == 1 || value == -1 ? "" : "s");
    if (written > 0) length += static_cast<size_t>(written);
    // snprintf returns the length it wanted even when the text was cut, so length goes back to the
    // terminator's place.
    if (length >= size) length = size - 1;
}

bool is_letter(char code) { return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z'); }
bool is_digit(char code) { return code >= '0' && code <= '9'; }

// Whether the word that ends at `end` of text follows a number, and that
// number is one: what "(s)" after it turns into.
bool after_a_number(const char* text, size_t end, bool& one) {
    // For "1 minute" with end 8, word walks back to 2 and number to 0, and one becomes true.
    size_t word = end;
    while (word > 0 && is_letter(text[word - 1])) --word;
    if (word == end || word < 2 || text[word - 1] != ' ') return false;
    size_t number = word - 1;
    while (number > 0 && is_digit(text[number - 1])) --number;
    if (number == word - 1) return false;
    if (number > 0 && text[number - 1] == '-') --number;
    // Digits that belong to a longer word, as in "F9 minute", are no number.
    if (number > 0 && (is_letter(text[number - 1]) || is_digit(text[number - 1]))) return false;
    const long value = std::strtol(text + number, nullptr, 10);
    one = value == 1 || value == -1;
    return true;
}

}  // namespace

void plurals_as_heard(const char* text, char* heard, size_t size) {
    if (size == 0) return;
    size_t length = 0;
    // One place stays free for the terminator, so the 's' added below fits too.
    for (const char* at = text; *at != '\0' && length + 1 < size;) {
        bool one = false;
        if (at[0] == '(' && at[1] == 's' && at[2] == ')') {
            heard[length] = '\0';
            if (after_a_number(heard, length, one)) {
                if (!one) heard[length++] = 's';
                at += 3;
                continue;
            }
        }
        heard[length++] = *at++;
    }
    heard[length] = '\0';
}

// On false, time may already hold the parts read so far: "01:5" sets hours to 1.
bool parse_time_text(const char* text, clock_time& time) {
    const char* at = text;
    if (!read_part(at, time.hours) || *at++ != ':') return false;
    if (!read_part(at, time.minutes) || *at++ != ':') return false;
    if (!read_part(at, time.seconds)) return false;
    return *at == '\0';
}

void time_in_words(const clock_time& time, bool with_seconds, char* words, size_t size) {
    if (size == 0) return;
    words[0] = '\0';
    size_t length = 0;
    if (time.hours != 0) add_part(words, size, length, time.hours, "hour");
    if (time.minutes != 0) add_part(words, size, length, time.minutes, "minute");
    if (time.seconds != 0 && (with_seconds || length == 0)) add_part(words, size, length, time.seconds, "second");
    if (length == 0) add_part(words, size, length, 0, "second");
}
