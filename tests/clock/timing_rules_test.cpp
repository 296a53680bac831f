/*
 * Checks overtime penalties under both ways of charging, chosen through the shared active_timing
 * that penalty_points reads.
 */
#include "clock/timing_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(penalty_points, one_for_every_full_six_seconds_or_ten_for_each_started_minute) {
    // 32767 is the largest int16_t: 546 full minutes and 7 s make 547 started minutes, so 5470
    // points.
    struct {
        int16_t per_started_minute;
        int16_t overtime;
        int16_t points;
    } const cases[] = {
        {0, 0, 0},  {0, 1, 0},   {0, 59, 9},  {0, 60, 10}, {0, 61, 10},   {0, 32767, 5461}, {1, 0, 0},
        {1, 1, 10}, {1, 59, 10}, {1, 60, 10}, {1, 61, 20}, {1, 600, 100}, {1, 32767, 5470},
    };
    for (const auto& c : cases) {
        active_timing = timing_rules{};
        active_timing.penalty_per_started_minute = c.per_started_minute;
        EXPECT_EQ(penalty_points(c.overtime), c.points) << c.per_started_minute << " " << c.overtime;
    }
    // active_timing outlives this test, so later ones would inherit the last case's setting.
    active_timing = timing_rules{};
}

}  // namespace
