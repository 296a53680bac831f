/*
 * Checks the words made from a clock reading at each announcement level, using two tables of
 * cases. The first covers the marks called out while a clock runs, the second the time said for a
 * turn. Each row gives a reading, whether it is overtime, and a level; the call writes into a
 * local buffer that is compared with the row's text. For marks, the returned bool is checked as
 * well as the words.
 */
#include "reader/level_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each level's marks at their edges: brief keeps only the last ten seconds.
TEST(level_words, marks_by_level) {
    constexpr announcement_level brief = announcement_level::brief;
    constexpr announcement_level normal = announcement_level::normal;
    constexpr announcement_level full = announcement_level::full;
    struct {
        clock_time time;
        bool in_overtime;
        // Whole minutes are marks only under this number: with 5, 4:00 is said and 5:00 is not,
        // while with 7, 6:00 is. The overtime row for 1 hour has words despite its 5.
        int32_t minutes_below;
        announcement_level level;
        const char* words;  // "" for no mark
    } const cases[] = {
        {{0, 4, 0}, false, 5, normal, "4 minutes"},
        {{0, 5, 0}, false, 5, full, ""},
        {{0, 6, 0}, false, 7, normal, "6 minutes"},  // below the warning minute
        {{0, 4, 0}, false, 5, brief, ""},
        {{1, 0, 0}, false, 5, normal, ""},
        {{0, 0, 50}, false, 5, normal, "50 seconds"},
        {{0, 0, 20}, false, 5, brief, ""},
        {{0, 0, 10}, false, 5, brief, "10 seconds"},
        {{0, 0, 9}, false, 5, full, ""},
        {{0, 0, 5}, false, 5, brief, "5"},
        {{0, 0, 1}, false, 5, normal, "1"},
        {{0, 0, 0}, false, 5, normal, ""},  // the flag says itself
        {{0, 1, 0}, true, 5, normal, "1 minute of overtime"},
        {{1, 0, 0}, true, 5, full, "1 hour of overtime"},
        {{0, 1, 0}, true, 5, brief, ""},
        {{0, 0, 5}, true, 5, normal, ""},  // overtime counts up: no countdown
    };
    for (const auto& c : cases) {
        char words[64];
        const bool mark = mark_words(c.time, c.in_overtime, c.minutes_below, c.level, words, sizeof words);
        // The buffer starts uninitialised, so it is read only when a mark was reported.
        EXPECT_EQ(mark ? std::string(words) : std::string(), c.words)
            << c.time.hours << ":" << c.time.minutes << ":" << c.time.seconds << " level " << static_cast<int>(c.level);
        // Needed beside the check above, which would accept a true result with empty words.
        EXPECT_EQ(mark, c.words[0] != '\0');
    }
}

// A turn's time: brief leaves the seconds out once there are minutes.
TEST(level_words, turn_time_by_level) {
    // The 1:03:20 row drops its seconds even at the full level, while 0:45 keeps them at brief
    // because nothing else is left to say.
    struct {
        clock_time time;
        bool in_overtime;
        announcement_level level;
        const char* words;
    } const cases[] = {
        {{0, 4, 1}, false, announcement_level::normal, "4 minutes 1 second"},
        {{0, 4, 1}, false, announcement_level::brief, "4 minutes"},
        {{0, 0, 45}, false, announcement_level::brief, "45 seconds"},
        {{1, 3, 20}, false, announcement_level::full, "1 hour 3 minutes"},
        {{0, 1, 9}, true, announcement_level::normal, "1 minute 9 seconds of overtime"},
    };
    for (const auto& c : cases) {
        char words[64];
        turn_time_words(c.time, c.in_overtime, c.level, words, sizeof words);
        // No result guards this read, so every row relies on the call leaving a terminated string.
        EXPECT_EQ(std::string(words), c.words);
    }
}

}  // namespace
