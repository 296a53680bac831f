// One player's clock, and the arithmetic that turns time stamps into the
// shown time and back.
#pragma once

#include <cstdint>

constexpr int shown_text_size = 12;

// The most a clock holds, 99:59:59: all that its time text has room for.
// No starting time is above it, and added time stops there, as a hardware
// clock stops at its display's limit.
constexpr int32_t most_clock_seconds = 359999;

struct player_clock {
    int16_t hours;        // shown hours; before the first turn, as typed
    int16_t minutes;      // shown minutes; before the first turn, as typed (may be 60 or more)
    int16_t move_number;  // only White's counts the moves
    int16_t warn_minutes;
    int16_t colour;                    // of the label and time text in this turn
    char shown_text[shown_text_size];  // the time text last drawn, for erasing
    int16_t side;                      // 0 White, 1 Black
    int16_t other_side;
    int16_t has_moved;
    int16_t flash_ticks;
    int16_t time_warning;
    int16_t in_overtime;
    int16_t flag_fell_this_turn;
    int16_t moves_made;  // the player's turns ended as moves (not by Esc or a flag)
    int32_t seconds;
    int32_t budget;  // time left at the turn's start, or overtime carried over
    int32_t first_start;
    int32_t turn_start;
    int32_t elapsed;
    int32_t shown_total;  // time left, or overtime, in seconds
};

// Time stamps wrap at 32 bits; their differences and sums are taken the
// same way, so a clock keeps counting across the wrap instead of
// overflowing.
int32_t wrapping_sub(int32_t a, int32_t b);
int32_t wrapping_add(int32_t a, int32_t b);

// The stamp the clock counts from: its turn's start, or in its first turn
// the game's.
int32_t counting_from(const player_clock& clock);
// "White" or "Black".
const char* side_name(const player_clock& clock);
// hours, minutes and seconds as one number of seconds.
int32_t shown_seconds(const player_clock& clock);

void update_shown_time(player_clock& clock, int32_t now);
// hours, minutes and seconds from shown_total.
void split_shown_total(player_clock& clock);
void format_time_text(const player_clock& clock, char* text);  // text: room for 12
void fold_into_budget(player_clock& clock);
