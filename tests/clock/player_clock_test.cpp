/*
 * Checks the player clock's arithmetic on bare structs with chosen time stamps, so no real time
 * passes. update_shown_time turns the budget and the elapsed seconds into shown_total and its
 * hours, minutes and seconds; format_time_text writes those three as text, and fold_into_budget
 * makes a budget of them again. has_moved decides which start stamp the elapsed time is taken
 * from.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "clock/player_clock.h"

namespace {

// With has_moved set the count runs from turn_start, so elapsed alone is the time used.
player_clock counting_down(int32_t budget, int32_t elapsed) {
    player_clock clock{};
    clock.budget = budget;
    clock.has_moved = 1;
    clock.turn_start = 1000;
    update_shown_time(clock, 1000 + elapsed);
    return clock;
}

TEST(player_clock, splits_shown_total_with_truncating_division) {
    struct split_case {
        int32_t total;
        int16_t hours, minutes;
        int32_t seconds;
        const char* text;
    };
    // -3661 gives -1 hour with -61 left over, hence -1 minute and -1 second; rounding down would
    // give -2 hours.
    const split_case cases[] = {
        {7200, 2, 0, 0, "02:00:00"},          {5399, 1, 29, 59, "01:29:59"},
        {59, 0, 0, 59, "00:00:59"},           {0, 0, 0, 0, "00:00:00"},
        {-61, 0, -1, -1, "00:-1:-1"},         {-3661, -1, -1, -1, "-1:-1:-1"},
        {125 * 3600, 125, 0, 0, "125:00:00"}, {7, 0, 0, 7, "00:00:07"},
    };
    for (const split_case& c : cases) {
        player_clock clock = counting_down(c.total, 0);
        EXPECT_EQ(clock.hours, c.hours) << c.total;
        EXPECT_EQ(clock.minutes, c.minutes) << c.total;
        EXPECT_EQ(clock.seconds, c.seconds) << c.total;
        char text[12];
        format_time_text(clock, text);
        EXPECT_STREQ(text, c.text);
        // The fold is the exact inverse of the split.
        fold_into_budget(clock);
        EXPECT_EQ(clock.budget, c.total);
    }
}

TEST(player_clock, folds_the_shown_time_back_into_the_budget) {
    player_clock clock{};
    clock.hours = 9;
    clock.minutes = 7;
    fold_into_budget(clock);
    EXPECT_EQ(clock.budget, 32820);
    clock.hours = 1;
    clock.minutes = 29;
    clock.seconds = 59;
    // The earlier 32820 is replaced, not added to: 3600 + 1740 + 59 = 5399.
    fold_into_budget(clock);
    EXPECT_EQ(clock.budget, 5399);
    // Minutes above 59 as typed: 0 h 90 min, split at the first pass.
    clock = player_clock{};
    clock.minutes = 90;
    fold_into_budget(clock);
    EXPECT_EQ(clock.budget, 5400);
    // No time has elapsed at first_start, so the whole 5400 is split.
    update_shown_time(clock, clock.first_start);
    EXPECT_EQ(clock.hours, 1);
    EXPECT_EQ(clock.minutes, 30);
}

TEST(player_clock, counts_from_first_start_until_the_first_move) {
    player_clock clock{};
    clock.budget = 600;
    clock.first_start = 50;
    clock.turn_start = 90;
    update_shown_time(clock, 60);
    // 600 - (60 - 50); after the move it is 600 - (100 - 90), the same 590 from the other stamp.
    EXPECT_EQ(clock.shown_total, 590);
    clock.has_moved = 1;
    update_shown_time(clock, 100);
    EXPECT_EQ(clock.shown_total, 590);
}

TEST(player_clock, counts_overtime_upwards) {
    player_clock first_turn{};
    first_turn.in_overtime = 1;
    first_turn.budget = 60;
    first_turn.first_start = 0;
    update_shown_time(first_turn, 75);
    // The 75 s used less the budget of 60.
    EXPECT_EQ(first_turn.shown_total, 15);

    player_clock later_turn{};
    later_turn.in_overtime = 1;
    later_turn.has_moved = 1;
    later_turn.budget = 100;
    later_turn.turn_start = 10;
    update_shown_time(later_turn, 15);
    // In a later turn the budget is the overtime so far: 100 + (15 - 10).
    EXPECT_EQ(later_turn.shown_total, 105);
}

// The difference of these two stamps does not fit in a plain int32_t subtraction.
TEST(player_clock, keeps_counting_across_the_wrap_of_time_stamps) {
    player_clock clock{};
    clock.budget = 100;
    clock.has_moved = 1;
    clock.turn_start = INT32_MAX - 2;
    update_shown_time(clock, INT32_MIN + 2);  // five seconds later
    EXPECT_EQ(clock.shown_total, 95);
}

TEST(player_clock, keeps_a_long_negative_time_text_within_its_buffer) {
    player_clock clock{};
    clock.hours = -100;
    clock.minutes = -39;
    clock.seconds = -10;
    char text[12];
    // The full text has 12 characters and needs a 13th place for its terminator, so the last digit
    // is cut; the filling of 'x' would show a missing terminator.
    std::memset(text, 'x', sizeof text);
    format_time_text(clock, text);
    EXPECT_STREQ(text, "-100:-39:-1");
}

}  // namespace
