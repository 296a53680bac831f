// Pens by reverse video: ink and paper exchanged cost a few bytes, and no
// reverse video outlasts the pen it stood for.
#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/screen_writer.h"

namespace {

using namespace terminal;

TEST(screen_writer, exchanged_colours_go_by_reverse_video_and_it_ends_with_them) {
    std::string out;
    screen_writer writer(out, colour_depth::sixteen);
    const pen cyan_on_white{3, 15, false}, white_on_cyan{15, 3, false};
    writer.set_pen(cyan_on_white);
    out.clear();
    writer.set_pen(white_on_cyan, true);
    EXPECT_EQ(out, "\x1b[7m");
    out.clear();
    writer.set_pen(cyan_on_white, true);
    EXPECT_EQ(out, "\x1b[27m");
    writer.set_pen(white_on_cyan, true);
    out.clear();
    // Any other pen turns reverse video off first: the terminal's own
    // colours must not come out exchanged.
    writer.set_pen(default_pen);
    EXPECT_EQ(out, "\x1b[27;39;49m");
    out.clear();
    // Texts read by their colours are never reversed.
    writer.set_pen(cyan_on_white);
    out.clear();
    writer.set_pen(white_on_cyan);
    EXPECT_EQ(out, "\x1b[97;46m");
}

}  // namespace
