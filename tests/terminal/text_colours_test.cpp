#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/text_view.h"

namespace {

using terminal::colour_depth;

// Setting the default pen first and dropping its output leaves just the codes that differ from it,
// which is why attribute 0x07 gives an empty string.
std::string sgr_of_attribute(uint8_t attribute) {
    std::string out;
    terminal::screen_writer writer(out, colour_depth::sixteen);
    writer.set_pen(terminal::default_pen);
    out.clear();
    writer.set_pen(terminal::text_attribute_pen(attribute));
    return out;
}

TEST(text_colours, colour_numbers_map_by_number_not_by_nearest_colour) {
    struct colour_case {
        uint8_t attribute;
        const char* sgr;
    };
    const colour_case cases[] = {
        {0x01, "\x1b[34;40m"},    // blue, on the screen's own black
        {0x04, "\x1b[31;40m"},    // red
        {0x06, "\x1b[33;40m"},    // brown is the terminal's dark yellow
        {0x0B, "\x1b[96;40m"},    // light cyan
        {0x0E, "\x1b[93;40m"},    // yellow
        {0x08, "\x1b[90;40m"},    // dark grey
        {0x07, "\x1b[37;40m"},    // the console's own colours are its own, not the terminal's
        {0x17, "\x1b[37;44m"},    // on blue
        {0x82, "\x1b[32;40;5m"},  // blinking green
        {0x4F, "\x1b[97;41m"},    // white on red
    };
    for (const colour_case& test : cases) EXPECT_EQ(sgr_of_attribute(test.attribute), test.sgr) << int{test.attribute};
}

TEST(text_colours, picture_colours_in_each_depth) {
    std::string out;
    terminal::append_ink(out, 1, colour_depth::sixteen);
    out += '|';
    terminal::append_ink(out, 1, colour_depth::indexed_256);
    out += '|';
    terminal::append_paper(out, 6, colour_depth::direct);
    out += '|';
    terminal::append_paper(out, 9, colour_depth::sixteen);
    // The append functions write bare parameters, without the escape prefix or the final m. Paper
    // 9 is light blue, 100 + 4.
    EXPECT_EQ(out, "34|38;5;19|48;2;170;85;0|104");
}

}  // namespace
