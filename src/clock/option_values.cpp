/*
 * Turns the text of a timing option into a bounded number, or into one line that says why it is
 * refused. The other number readers build on read_number, which moves a text pointer along as it
 * parses. The refusals give false, so a reader can return one directly as its own result.
 * stands_alone judges the stored rules instead of text, so it sees just the settings made before
 * the call.
 */
#include "clock/option_values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// On failure number keeps its old value, but text may already have moved past some digits. Leading
// zeros are accepted.
bool read_number(const char*& text, int32_t most, int32_t& number) {
    if (*text < '0' || *text > '9') return false;
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        // Checked after each digit, so value stays below most * 10 + 10 and a digit string of any
        // length cannot overflow it.
        if (value > most) return false;
        ++text;
    }
    number = static_cast<int32_t>(value);
    return true;
}

bool read_number_pair(const char* text, char separator, int32_t most_first, int32_t most_second, int32_t& first,
                      int32_t& second) {
    // The order matters, as each step moves text on for the next: for "5x30" it reads 5, steps
    // over the x, reads 30 and must then stand at the terminator. first may be set even when the
    // pair is refused.
    return read_number(text, most_first, first) && first != 0 && *text++ == separator &&
           read_number(text, most_second, second) && second != 0 && *text == '\0';
}

bool read_whole_number(const char* text, int32_t least, int32_t most, int32_t& number) {
    // A null text fails before it is read. number is already written when the check against least
    // fails, so use it only on true.
    return text != nullptr && read_number(text, most, number) && *text == '\0' && number >= least;
}

namespace {

const char ellipsis[] = "...";
// sizeof counts the terminating zero too, hence the 1 taken off.
constexpr size_t ellipsis_length = sizeof ellipsis - 1;

// Room for an option's name and for a reason, each with its punctuation.
constexpr size_t refusal_part_size = 160;

// Copies at most length characters of text to out, never past end; gives
// where it stopped.
char* put(char* out, const char* end, const char* text, size_t length) {
    for (size_t i = 0; i < length && out < end; ++i) *out++ = text[i];
    return out;
}

}  // namespace

bool refuse_echoing(char* message, size_t message_size, const char* head, const char* echoed, const char* tail) {
    if (message_size == 0) return false;
    char* out = message;
    // One byte is held back for the terminating zero, which is why a buffer of size 0 has to
    // return earlier.
    const char* const end = message + message_size - 1;
    const size_t head_length = std::strlen(head);
    const size_t tail_length = std::strlen(tail);
    out = put(out, end, head, head_length);
    const size_t left = static_cast<size_t>(end - out);
    // The tail's room is set aside before the echo is sized; the comparison keeps the unsigned
    // subtraction from wrapping. With 69 characters left and a tail of 20, 49 remain and the limit
    // of 40 decides.
    const size_t room = std::min(most_echoed_characters, left > tail_length ? left - tail_length : 0);
    size_t kept = std::strlen(echoed);
    const bool cut = kept > room;
    if (cut) {
        // The dots count towards room: a 50-character value with room for 40 keeps 37 and gains
        // "...".
        kept = room > ellipsis_length ? room - ellipsis_length : 0;
        // Not inside a character of several bytes.
        while (kept > 0 && (static_cast<unsigned char>(echoed[kept]) & 0xC0) == 0x80) --kept;
    }
    // Each control byte becomes one '?', so the length worked out above still holds and a newline
    // cannot split the message.
    for (size_t i = 0; i < kept; ++i) {
        const unsigned char c = static_cast<unsigned char>(echoed[i]);
        *out++ = c < 0x20 || c == 0x7F ? '?' : echoed[i];
    }
    if (cut) out = put(out, end, ellipsis, room >= ellipsis_length ? ellipsis_length : 0);
    out = put(out, end, tail, tail_length);
    *out = '\0';
    return false;
}

bool refuse(char* message, size_t message_size, const char* option, const char* value, const char* why) {
    char head[refusal_part_size];
    char tail[refusal_part_size];
    std::snprintf(head, sizeof head, "--%s=", option);
    std::snprintf(tail, sizeof tail, ": %s", why);
    return refuse_echoing(message, message_size, head, value, tail);
}

bool read_delay_seconds(const char* option, const char* value, int32_t& seconds, char* message, size_t message_size) {
    if (read_whole_number(value, 0, most_added_seconds, seconds)) return true;
    // The reason spells out the limit, so it must change together with most_added_seconds.
    return refuse(message, message_size, option, value, "not a number of seconds from 0 to 3600");
}

bool read_flag(const char* option, const char* value, int16_t& flag, char* message, size_t message_size) {
    // Null alone means no value: an empty one is refused too, and flag is then left as it was.
    if (value != nullptr) {
        std::snprintf(message, message_size, "--%s takes no value", option);
        return false;
    }
    flag = 1;
    return true;
}

namespace {

bool has_increments_or_moves(const time_control& control) {
    for (int16_t index = 0; index < control.stage_count; ++index)
        if (control.stages[index].moves != 0 || control.stages[index].increment_seconds != 0) return true;
    return false;
}

// What keeps `self` company that it cannot have, or nullptr.
const char* company_of(const char* self, const timing_rules& rules, int16_t word_game) {
    // Skips the two dashes, so self must be passed without them, as in "hourglass"; a method is
    // thus not reported as its own company.
    const auto other = [self](const char* option) { return std::strcmp(self, option + 2) != 0; };
    // The first match is the one named, so the order of these checks decides the message when
    // several settings conflict.
    if (word_game != 0) return "Word Game Mode";
    if (rules.delay_seconds != 0) return "--delay";
    if (rules.bronstein_seconds != 0) return "--bronstein";
    if (rules.byo_yomi_periods != 0 && other("--byo-yomi")) return "--byo-yomi";
    if (rules.canadian_moves != 0 && other("--canadian")) return "--canadian";
    if (rules.hourglass != 0 && other("--hourglass")) return "--hourglass";
    if (has_increments_or_moves(rules.controls[0]) || has_increments_or_moves(rules.controls[1]))
        return "a time control's increments or move counts";
    return nullptr;
}

}  // namespace

bool stands_alone(const char* self, const timing_rules& rules, int16_t word_game, char* message, size_t message_size) {
    const char* company = company_of(self, rules, word_game);
    if (company == nullptr) return true;
    std::snprintf(message, message_size, "--%s and %s cannot both be given", self, company);
    return false;
}
