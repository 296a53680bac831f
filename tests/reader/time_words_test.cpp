/*
 * Checks how a clock's text becomes spoken words, and how a written "(s)" becomes the singular or
 * plural a listener expects. The first table runs text through the parser and then the wording, so
 * it covers rejected input too. The other tests call the wording functions directly, each
 * including a buffer too small for the result, which must come out cut short but terminated.
 */
#include "reader/time_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins parsing and wording in one string, so a table row can expect either a time's words or the
// marker for rejected text.
std::string words_of(const char* text, bool with_seconds) {
    clock_time time{};
    if (!parse_time_text(text, time)) return "(not a time)";
    char words[80];
    time_in_words(time, with_seconds, words, sizeof words);
    return words;
}

// Zero parts are dropped, except that an all-zero time still says "0 seconds". Parts are not
// carried over: 90 minutes stays 90 minutes. Both 1 and -1 take the singular.
TEST(time_words, says_the_parts_that_are_not_zero) {
    struct {
        const char* text;
        bool with_seconds;
        const char* words;
    } const cases[] = {
        {"01:03:20", true, "1 hour 3 minutes 20 seconds"},
        {"01:03:20", false, "1 hour 3 minutes"},
        {"02:00:00", true, "2 hours"},
        {"00:01:01", true, "1 minute 1 second"},
        {"00:00:45", false, "45 seconds"},  // seconds are all there is
        {"00:00:00", true, "0 seconds"},
        {"00:90:00", true, "90 minutes"},  // minutes as typed, before the first second
        {"125:00:00", true, "125 hours"},
        {"00:-1:-1", true, "-1 minute -1 second"},
        {"01:59:5", true, "(not a time)"},  // not a clock's text: no words
        {"01:59", true, "(not a time)"},
        {"1:2:3x", true, "(not a time)"},
        {"", true, "(not a time)"},
    };
    for (const auto& c : cases) EXPECT_EQ(words_of(c.text, c.with_seconds), c.words) << c.text;
}

TEST(time_words, never_writes_past_the_buffer) {
    clock_time time{12, 34, 56};
    char words[12];
    // Twelve bytes hold 11 characters and the terminator, so the text stops after "34", before its
    // unit.
    time_in_words(time, true, words, sizeof words);
    EXPECT_EQ(std::string(words), "12 hours 34");
}

// The report's "minute(s)" as a listener hears it, and only after a
// number and its word.
TEST(time_words, says_plurals_as_heard) {
    // The whole number decides the form, not its last digit: 21 is plural, 1 and -1 are singular,
    // 0 is plural.
    struct {
        const char* text;
        const char* heard;
    } const cases[] = {
        {"White has 0 minute(s) and 39 second(s) of overtime.", "White has 0 minutes and 39 seconds of overtime."},
        {"Black has 1 minute(s) and 1 second(s) of overtime.", "Black has 1 minute and 1 second of overtime."},
        {"-1 minute(s) and 11 second(s)", "-1 minute and 11 seconds"},
        {"21 minute(s)", "21 minutes"},
        {"the minute(s) left", "the minute(s) left"},  // no number: as written
        {"x1 minute(s)", "x1 minute(s)"},
        {"1 (s)", "1 (s)"},
        {"(s)", "(s)"},
    };
    for (const auto& c : cases) {
        char heard[80];
        plurals_as_heard(c.text, heard, sizeof heard);
        EXPECT_EQ(std::string(heard), c.heard) << c.text;
    }
    // Eight bytes leave room for seven characters, so the cut falls inside "minute", before the
    // "(s)" is reached.
    char short_buffer[8];
    plurals_as_heard("2 minute(s)", short_buffer, sizeof short_buffer);
    EXPECT_EQ(std::string(short_buffer), "2 minut");
}

}  // namespace
