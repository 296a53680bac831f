// The pause, the end-of-game report and the title screen.
#include <gtest/gtest.h>

#include "support/scenario.h"

namespace {

std::string report(int white_minutes, int white_seconds, int white_points, int black_minutes, int black_seconds,
                   int black_points) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "White has %d minute(s) and %d second(s) of overtime.\nPenalty points for White = %d.\n\n"
                  "Black has %d minute(s) and %d second(s) of overtime.\nPenalty points for Black = %d.\n\n",
                  white_minutes, white_seconds, white_points, black_minutes, black_seconds, black_points);
    return std::string(12, '\n') + text;
}

TEST(pause, holds_both_clocks_until_a_key_and_ends_the_turn) {
    scenario_outcome game =
        run_scenario(quick_start() + " @5.5 \"P\" @10 shot:paused.png @15 \"x\" @17.5 shot:after.png @20 Esc");
    const pc_model& paused = game.shot("paused.png");
    EXPECT_TRUE(shows_time_text(paused, 0, "01:59:56", 9));
    EXPECT_GT(count_colour(paused, 197, 130, 460, 180, 13), 0);
    // Three clicks, the last two back to back, before the notice.
    std::vector<long> clicks;
    for (const auto& tone : game.events("tone"))
        if (tone.second == "900") clicks.push_back(tone.first);
    ASSERT_GE(clicks.size(), 5u);
    EXPECT_EQ(std::vector<long>(clicks.begin() + 1, clicks.begin() + 5), (std::vector<long>{5500, 5650, 5750, 15000}));

    const pc_model& after = game.shot("after.png");
    EXPECT_EQ(count_colour(after, 197, 130, 460, 180, 13), 0);
    EXPECT_TRUE(shows_time_text(after, 0, "01:59:56", 9));
    EXPECT_TRUE(shows_time_text(after, 1, "01:59:58", 8));
}

TEST(report, tells_each_players_overtime_and_penalty_points) {
    struct report_case {
        int black_overtime_s;
        std::string expected;
    };
    const report_case cases[] = {
        {125, report(0, 0, 0, 2, 5, 20)},
        {5, report(0, 0, 0, 0, 5, 0)},
        {6, report(0, 0, 0, 0, 6, 1)},
        {59, report(0, 0, 0, 0, 59, 9)},
        {60, report(0, 0, 0, 1, 0, 10)},
        // Beyond 32,767 s the total stops there instead of wrapping.
        {40000, report(0, 0, 0, 546, 7, 5461)},
    };
    for (const report_case& c : cases) {
        // White moves at 2 s; Black's minute runs out at 62 s and its
        // overtime is counted from there.
        std::string script =
            "\"\\r\\r\\r0\\r1\\rnn\\r\" @2 Space @" + std::to_string(62 + c.black_overtime_s) + ".5 Esc";
        scenario_outcome game = run_scenario(script, {"S"});
        EXPECT_EQ(game.result.exit_code, 2) << c.black_overtime_s;
        EXPECT_EQ(game.result.stdout_text, c.expected) << c.black_overtime_s;
        // The report stands at the top of the fresh text screen.
        if (c.black_overtime_s == 125) {
            auto modes = game.events("text");
            EXPECT_EQ(modes.size(), 2u);  // title, then the end of play
        }
    }
}

TEST(report, is_printed_only_in_word_game_mode) {
    for (const char* argument : {"-s", "x", "", "ok"}) {
        scenario_outcome game = run_scenario(quick_start() + " @3 Esc", {argument, "s"});
        EXPECT_EQ(game.result.exit_code, 2) << argument;
        EXPECT_EQ(game.result.stdout_text, std::string(12, '\n')) << argument;
    }
}

TEST(title_screen, draws_the_clock_then_press_a_key_one_second_later) {
    scenario_outcome game = run_scenario("@0.5 shot:early.png @1 shot:ready.png @2 \"k\" @3 Esc");
    EXPECT_EQ(game.events("graphics").front(), (std::pair<long, std::string>{0, "3"}));
    const pc_model& early = game.shot("early.png");
    const pc_model& ready = game.shot("ready.png");
    EXPECT_EQ(count_colour(early, 240, 440, 400, 470, 4), 0);
    EXPECT_GT(count_colour(ready, 240, 440, 400, 470, 4), 0);

    auto at = [&](int x, int y) { return shown_colour(early, x, y); };
    EXPECT_EQ(at(5, 5), 3);       // cyan background
    EXPECT_EQ(at(300, 200), 6);   // brown front face
    EXPECT_EQ(at(150, 230), 1);   // its outline
    EXPECT_EQ(at(510, 200), 1);   // the depth's right edge
    EXPECT_EQ(at(330, 160), 3);   // the top face stays cyan
    EXPECT_EQ(at(250, 240), 14);  // a yellow dial
    EXPECT_EQ(at(230, 210), 1);   // the left hand, pointing up
    EXPECT_EQ(at(380, 250), 1);   // the right hand, pointing down
    EXPECT_EQ(at(250, 230), 1);   // the dial's radius to its rightmost point
    EXPECT_EQ(at(230, 163), 15);  // the left button, 5 rows high
    EXPECT_EQ(at(380, 164), 15);  // the right one, 2 rows
    EXPECT_EQ(at(380, 163), 3);
    EXPECT_GT(count_colour(early, 100, 0, 540, 100, 12), 0);  // the title

    // The key is taken whole by the title only up to its first code.
    scenario_outcome extended = run_scenario("Up @1 shot:dialog.txt @3 Esc");
    EXPECT_EQ(text_row(extended.shot("dialog.txt"), 2), std::string(30, ' ') + "WHITE hours: H");
}

}  // namespace
