/*
 * Decides when a clock reading is worth saying and builds its words. A turn gets words for
 * whatever time it is given, while a running clock gets them only at chosen readings and false at
 * the rest. The level thins out both, and nothing is remembered between calls.
 */
#include "reader/level_words.h"

#include <cstdio>
#include <cstring>

namespace {

// The last ten seconds are counted at every level.
constexpr int32_t brief_seconds_from = 10;
constexpr int32_t counted_seconds_from = 5;

// words must already be terminated and shorter than size: the bound is the room left, so the
// suffix is cut when it does not fit.
void add_overtime(char* words, size_t size) { std::strncat(words, " of overtime", size - std::strlen(words) - 1); }

bool whole_minute_mark(const clock_time& time, int32_t minutes_below, announcement_level level) {
    return level != announcement_level::brief && time.hours == 0 && time.seconds == 0 && time.minutes >= 1 &&
           time.minutes < minutes_below;
}

// 0 fails along with the counted seconds, so 50, 40, 30, 20 and 10 pass; brief keeps just 10.
bool ten_seconds_mark(const clock_time& time, announcement_level level) {
    if (time.hours != 0 || time.minutes != 0 || time.seconds <= counted_seconds_from || time.seconds % 10 != 0)
        return false;
    return level != announcement_level::brief || time.seconds <= brief_seconds_from;
}

}  // namespace

void turn_time_words(const clock_time& time, bool in_overtime, announcement_level level, char* words, size_t size) {
    // 1:03:20 loses its seconds at every level, 0:04:01 only when brief, 0:00:45 at none.
    const bool with_seconds =
        level == announcement_level::brief ? time.hours == 0 && time.minutes == 0 : time.hours == 0;
    time_in_words(time, with_seconds, words, size);
    if (in_overtime) add_overtime(words, size);
}

bool mark_words(const clock_time& time, bool in_overtime, int32_t minutes_below, announcement_level level, char* words,
                size_t size) {
    if (size == 0) return false;
    words[0] = '\0';
    // Overtime has no countdown of seconds, and minutes_below plays no part in it.
    if (in_overtime) {
        if (level == announcement_level::brief || time.seconds != 0 || (time.hours == 0 && time.minutes == 0))
            return false;
        time_in_words(time, false, words, size);
        add_overtime(words, size);
        return true;
    }
    if (whole_minute_mark(time, minutes_below, level) || ten_seconds_mark(time, level)) {
        time_in_words(time, true, words, size);
        return true;
    }
    if (time.hours == 0 && time.minutes == 0 && time.seconds >= 1 && time.seconds <= counted_seconds_from) {
        std::snprintf(words, size, "%d", static_cast<int>(time.seconds));
        return true;
    }
    return false;
}
