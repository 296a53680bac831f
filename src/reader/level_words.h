// What each level of announcements says of a clock: its time at a turn,
// and the marks a running clock passes (whole minutes near the end, every
// ten seconds of the last minute, the last five seconds; whole minutes of
// overtime).
#pragma once

#include <cstddef>
#include <cstdint>

#include "reader/announcement_level.h"
#include "reader/time_words.h"

// The time as a turn says it: "1 hour 3 minutes", "4 minutes 1 second"
// (brief: "4 minutes"), "45 seconds"; " of overtime" after it in overtime.
void turn_time_words(const clock_time& time, bool in_overtime, announcement_level level, char* words, size_t size);

// The words of a mark ("30 seconds", "5", "1 minute of overtime"), or false
// when the time is none at this level. minutes_below: whole minutes are
// marks below this.
bool mark_words(const clock_time& time, bool in_overtime, int32_t minutes_below, announcement_level level, char* words,
                size_t size);
