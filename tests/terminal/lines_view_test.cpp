// The lines' wrapping: at blanks, to the terminal's width, so that no
// number is split and no line is longer than the terminal.
#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/lines_view.h"

namespace {

using namespace terminal;

TEST(lines_view, wraps_at_word_boundaries_to_the_width) {
    struct wrap_case {
        const char* text;
        int columns;
        const char* lines;
    };
    const wrap_case cases[] = {
        {"White has 1 minute and 33 seconds of overtime. Penalty points for White = 21.", 40,
         "White has 1 minute and 33 seconds of\r\novertime. Penalty points for White = 21.\r\n"},
        {"Move 1. White 53 seconds, running. Black not started.", 80,
         "Move 1. White 53 seconds, running. Black not started.\r\n"},
        {"exactly ten", 11, "exactly ten\r\n"},
        {"exactly ten", 10, "exactly\r\nten\r\n"},
        {"  blanks   between  ", 40, "blanks between\r\n"},
        {"abcdefghij klm", 4, "abcd\r\nefgh\r\nij\r\nklm\r\n"},    // a word longer than a line
        {"caf\xc3\xa9 au lait", 7, "caf\xc3\xa9 au\r\nlait\r\n"},  // é is one column
        {"", 40, ""},
    };
    for (const wrap_case& test : cases) {
        std::string out;
        wrap_at_words(test.text, test.columns, out);
        EXPECT_EQ(out, test.lines) << test.text << " in " << test.columns;
    }
}

}  // namespace
