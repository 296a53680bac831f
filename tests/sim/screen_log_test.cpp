/*
 * Plays a scripted game and compares the "screen" events of its log, times included, with the
 * exact lines expected. The scenario's events are first joined into "time text" strings. The
 * opening screen is then checked by itself, and everything after it as one list, so an extra,
 * missing or late line fails the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scenario.h"

namespace {

// The log says what the graphics screen says whenever that changes: a
// second, a turn, a pause, and nothing again for a redraw that changes
// nothing readable.
TEST(screen_log, says_what_the_screen_says_when_it_changes) {
    const scenario_outcome outcome =
        run_scenario(quick_start("0", "1") + " @3.5 Space @4.2 \"p\" @5 Space @5.5 Esc", {"s"});
    std::vector<std::string> lines;
    for (const auto& [time_ms, rest] : outcome.events("screen")) lines.push_back(std::to_string(time_ms) + " " + rest);
    // Guards lines[0] and begin() + 1 below, which need at least one line.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "0 44,98,12 \"Kalvendrome\" 311,329,1 \"by\" 131,369,1 \"the Kalvendrome authors\" "
              "108,397,6 \"Project home, licence and help: see the README\"");
    const std::string white = "260,38,5 \"Word Game Mode\" 0,141,9 \"White\" ";
    const std::vector<std::string> play(lines.begin() + 1, lines.end());
    // The Space at 3.5 s shows up at 3600: White's clock then stands at 00:00:58 while Black's
    // starts at 00:01:00 and loses its first second at 4000. The "p" at 4.2 s shows as paused at
    // 4550, and the line at 5000 differs from the one at 4000 only in its time, since the pause
    // text is gone again.
    EXPECT_EQ(play, (std::vector<std::string>{
                        "1100 " + white + "0,341,9 \"00:01:00\" 299,458,2 \"001\"",
                        "2000 " + white + "0,341,9 \"00:00:59\" 299,458,2 \"001\"",
                        "3000 " + white + "0,341,9 \"00:00:58\" 299,458,2 \"001\"",
                        "3600 " + white +
                            "530,141,8 \"Black\" 0,341,9 \"00:00:58\" 460,341,8 \"00:01:00\" "
                            "299,458,2 \"001\"",
                        "4000 " + white +
                            "530,141,8 \"Black\" 0,341,9 \"00:00:58\" 460,341,8 \"00:00:59\" "
                            "299,458,2 \"001\"",
                        "4550 " + white +
                            "530,141,8 \"Black\" 197,171,13 \"***paused***\" 0,341,9 \"00:00:58\" "
                            "460,341,8 \"00:00:59\" 299,458,2 \"001\"",
                        "5000 " + white +
                            "530,141,8 \"Black\" 0,341,9 \"00:00:58\" 460,341,8 \"00:00:59\" "
                            "299,458,2 \"001\"",
                        "5250 " + white +
                            "530,141,8 \"Black\" 0,341,9 \"00:00:58\" 460,341,8 \"00:00:59\" "
                            "299,458,2 \"002\"",
                    }));
}

}  // namespace
