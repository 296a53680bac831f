// Removing the characters of the old time text that the new time changes,
// by drawing them again in the background colour.
#include <cstring>

#include "clock/play_screen_layout.h"
#include "clock/time_text_erase.h"
#include "clock/word_game_mode.h"
#include "platform/program/graphics.h"

namespace {

// The character an extent erases from, counted from 0 (tens_offset and
// units_offset are where the 7th and 8th begin); a wider extent has a
// smaller one.
enum class erase_extent { whole = 0, last_two = 6, last_one = 7 };

// What a step of one second changes, counting down or (in Word Game Mode)
// up.
erase_extent extent_for_seconds(int32_t seconds) {
    if (seconds == 59 || (seconds == 0 && word_game_mode == 1)) return erase_extent::whole;
    if (seconds == 9 || seconds == 19 || seconds == 29 || seconds == 39 || seconds == 49) return erase_extent::last_two;
    if (word_game_mode == 1 && (seconds == 10 || seconds == 20 || seconds == 30 || seconds == 40 || seconds == 50))
        return erase_extent::last_two;
    return erase_extent::last_one;
}

// The layout's digit offsets hold only for hh:mm:ss in digits.
bool has_digit_layout(const char* text) {
    if (std::strlen(text) != 8) return false;
    for (int index = 0; index < 8; ++index) {
        const bool colon_place = index == 2 || index == 5;
        if (colon_place ? text[index] != ':' : (text[index] < '0' || text[index] > '9')) return false;
    }
    return true;
}

// The extent that takes away every character of the old text the new one
// changes. A time that jumped by more than a step (a pass held up for
// seconds or minutes) can change characters that the step's own extent
// leaves, and 100 hours or a negative time put the characters elsewhere:
// those are erased whole, so no stale digit stays on the screen.
erase_extent extent_for_change(const char* old_text, const char* new_text, erase_extent step_extent) {
    if (!has_digit_layout(old_text) || !has_digit_layout(new_text)) return erase_extent::whole;
    int first_changed = 0;
    while (first_changed < 8 && old_text[first_changed] == new_text[first_changed]) ++first_changed;
    if (first_changed >= static_cast<int>(step_extent)) return step_extent;
    if (first_changed >= static_cast<int>(erase_extent::last_two)) return erase_extent::last_two;
    return erase_extent::whole;
}

}  // namespace

void erase_changed_digits(const player_clock& clock) {
    setcolor(play_background_colour);
    int16_t x = time_x(clock.side);
    char new_text[shown_text_size];
    format_time_text(clock, new_text);
    switch (extent_for_change(clock.shown_text, new_text, extent_for_seconds(clock.seconds))) {
    case erase_extent::whole: outtextxy(x, time_y, clock.shown_text); break;
    case erase_extent::last_two: outtextxy(static_cast<int16_t>(x + tens_offset), time_y, clock.shown_text + 6); break;
    case erase_extent::last_one: outtextxy(static_cast<int16_t>(x + units_offset), time_y, clock.shown_text + 7); break;
    }
}
