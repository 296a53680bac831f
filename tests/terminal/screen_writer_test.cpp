// Pens go by colours alone: some terminals (zutty) reverse their own
// default colours under reverse video and keep them after it, so a pen
// with ink and paper exchanged is given as its two colours, and only
// what changed is sent.
#include <gtest/gtest.h>

#include <string>

#include "hosts/terminal/screen_writer.h"

namespace {

using namespace terminal;

TEST(screen_writer, exchanged_colours_are_sent_as_colours_and_only_what_changed) {
    std::string out;
    screen_writer writer(out, colour_depth::sixteen);
    const pen cyan_on_white{3, 15, false}, white_on_cyan{15, 3, false};
    writer.set_pen(cyan_on_white);
    EXPECT_EQ(out, "\x1b[0;36;107;25m") << "from an unknown state everything is set";
    out.clear();
    writer.set_pen(white_on_cyan);
    EXPECT_EQ(out, "\x1b[97;46m");
    out.clear();
    writer.set_pen({3, 3, false});
    EXPECT_EQ(out, "\x1b[36m");
    out.clear();
    writer.set_pen({3, 3, false});
    EXPECT_EQ(out, "");
    writer.set_pen(default_pen);
    EXPECT_EQ(out, "\x1b[39;49m");
}

}  // namespace
