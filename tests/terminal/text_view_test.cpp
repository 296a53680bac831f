// Where the text screen begins below a line written after the cursor's
// place was asked (KALVENDROME_VERBOSE's): the terminal wraps the line and
// scrolls at its bottom.
#include <gtest/gtest.h>

#include "hosts/terminal/text_view.h"

namespace {

TEST(text_view, a_line_and_its_new_line_move_the_cursor_down_as_the_terminal_wraps) {
    struct line_case {
        const char* name;
        int row, column, length, expected;
    };
    const line_case cases[] = {
        {"short", 3, 1, 10, 4},
        {"filling its row: the wrap is pending, the new line the one step", 3, 1, 80, 4},
        {"one more", 3, 1, 81, 5},
        {"after text left of it", 3, 5, 76, 4},
        {"after text, one more", 3, 5, 77, 5},
        {"three rows", 3, 1, 240, 6},
        {"at the bottom the terminal scrolls", 24, 1, 10, 24},
        {"wrapping past the bottom", 23, 1, 200, 24},
    };
    for (const line_case& test : cases)
        EXPECT_EQ(terminal::row_after_line(test.row, test.column, test.length, 24, 80), test.expected) << test.name;
}

}  // namespace
