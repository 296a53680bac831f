// The line a terminal too small for the clock shows: the longest form that
// fits, never wider than the terminal.
#include <gtest/gtest.h>

#include "hosts/terminal/size_notice.h"

namespace {

using namespace terminal;

TEST(size_notice, says_how_large_in_the_longest_form_that_fits) {
    struct notice_case {
        int columns, rows;
        const char* notice;
    };
    const notice_case cases[] = {
        {79, 40, "The terminal is 79x40; the clock needs at least 80x14."},
        {50, 10, "Too small: needs at least 80x14 (now 50x10)"},
        {32, 10, "Needs at least 80x14 (now 32x10)"},
        {30, 10, "Needs 80x14 (now 30x10)"},
        {22, 5, "Needs 80x14 (now 22x5)"},
        {20, 5, "Needs 80x14"},
        {5, 1, "Needs"},
        {0, 0, ""},
    };
    for (const notice_case& test : cases) EXPECT_EQ(size_notice(test.columns, test.rows), test.notice) << test.columns;
    EXPECT_TRUE(too_small_for_a_screen(79, 50));
    EXPECT_TRUE(too_small_for_a_screen(200, 13));
    EXPECT_FALSE(too_small_for_a_screen(80, 14));
}

}  // namespace
