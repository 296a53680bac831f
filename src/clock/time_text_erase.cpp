// Removing the characters of the old time text that the new second
// changes, by drawing them again in the background colour.
#include <cstring>

#include "clock/turn_runner.h"
#include "clock/word_game_mode.h"
#include "platform/graphics.h"

namespace {

constexpr int16_t background_colour = 15;
constexpr int16_t time_y = 300;
// Where the 7th and 8th characters of an eight-character time text begin
// at Triplex size 5: four digits of 28 pixels and two colons of 9.
constexpr int16_t tens_offset = 130;
constexpr int16_t units_offset = 158;

enum class erase_extent { whole, last_two, last_one };

erase_extent extent_for_seconds(int32_t seconds) {
    if (seconds == 59 || (seconds == 0 && word_game_mode == 1)) return erase_extent::whole;
    if (seconds == 9 || seconds == 19 || seconds == 29 || seconds == 39 || seconds == 49) return erase_extent::last_two;
    if (word_game_mode == 1 && (seconds == 10 || seconds == 20 || seconds == 30 || seconds == 40 || seconds == 50))
        return erase_extent::last_two;
    return erase_extent::last_one;
}

// The partial erase assumes an eight-character hh:mm:ss text whose seconds
// moved by at most one step. Anything else (100 hours or more, a negative
// time, a second skipped because a pass was held up) is erased whole so no
// stale digit stays on the screen.
bool partial_erase_is_safe(const char* old_text, int32_t new_seconds) {
    if (std::strlen(old_text) != 8 || std::strchr(old_text, '-') != nullptr) return false;
    if (old_text[6] < '0' || old_text[6] > '9' || old_text[7] < '0' || old_text[7] > '9') return false;
    int32_t old_seconds = (old_text[6] - '0') * 10 + (old_text[7] - '0');
    int32_t step = ((new_seconds - old_seconds) % 60 + 60) % 60;
    return step == 0 || step == 1 || step == 59;
}

}  // namespace

void erase_changed_digits(const player_clock& clock) {
    setcolor(background_colour);
    int16_t x = static_cast<int16_t>(clock.side * 460);
    erase_extent extent = extent_for_seconds(clock.seconds);
    if (!partial_erase_is_safe(clock.shown_text, clock.seconds)) extent = erase_extent::whole;
    switch (extent) {
        case erase_extent::whole:
            outtextxy(x, time_y, clock.shown_text);
            break;
        case erase_extent::last_two:
            outtextxy(static_cast<int16_t>(x + tens_offset), time_y, clock.shown_text + 6);
            break;
        case erase_extent::last_one:
            outtextxy(static_cast<int16_t>(x + units_offset), time_y, clock.shown_text + 7);
            break;
    }
}
