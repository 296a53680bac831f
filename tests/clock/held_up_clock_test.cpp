// A clock held up past zero (a stopped process, a suspended laptop) ends
// exactly as one that kept running: the flag falls, and in Word Game Mode
// the seconds beyond zero are overtime.
#include <gtest/gtest.h>

#include "support/scenario.h"

namespace {

constexpr int white_colour = 9;
constexpr int overtime_colour = 12;
const std::string dialog_new_lines(12, '\n');

std::string word_game_report(int white_seconds, int white_points) {
    return dialog_new_lines + "White has 0 minute(s) and " + std::to_string(white_seconds) +
           " second(s) of overtime.\nPenalty points for White = " + std::to_string(white_points) +
           ".\n\nBlack has 0 minute(s) and 0 second(s) of overtime.\nPenalty points for Black = 0.\n\n";
}

struct held_up_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string before;  // up to the moment the PC stops, 25 s long
    std::string after;   // with shot:after.png, from the moment it goes on
    int exit_code;
    std::string output;
    const char* shown;  // White's time in after.png
    int colour;
};

TEST(held_up_clock, running_past_zero_while_stopped_ends_as_if_it_had_kept_running) {
    // One minute each; White's clock counts from second 1.
    const held_up_case cases[] = {
        // Stopped at 00:00:15 in the first turn: the flag falls on waking.
        {"normal clock", {}, quick_start("0", "1") + " @46.5", " @72 shot:after.png @80", 1, dialog_new_lines,
         "00:00:00", white_colour},
        // Ran out at 61 s; Esc at 76.5 s: 15 s of overtime.
        {"first turn", {"s"}, quick_start("0", "1") + " @46.5", " @73.5 shot:after.png @76.5 Esc", 2,
         word_game_report(15, 2), "00:00:12", overtime_colour},
        // A later turn from 6 s with 56 s left, stopped at 00:00:15: ran out
        // at 62 s, so 10 s lay beyond zero on waking; Esc at 77.5 s: 15 s.
        {"later turn", {"s"}, quick_start("0", "1") + " @5.5 Space @6 Space @47.5", " @73.5 shot:after.png @77.5 Esc",
         2, word_game_report(15, 2), "00:00:11", overtime_colour},
    };
    for (const held_up_case& c : cases) {
        for (bool stopped : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (stopped ? ", stopped" : ", running"));
            scenario_outcome game = run_scenario(c.before + (stopped ? " stall:25" : "") + c.after, c.arguments);
            EXPECT_EQ(game.result.exit_code, c.exit_code);
            EXPECT_EQ(game.result.stdout_text, c.output);
            const pc_model& after = game.shot("after.png");
            EXPECT_TRUE(shows_time_text(after, 0, c.shown, c.colour));
            // "White out of time." only in the normal clock.
            EXPECT_EQ(count_colour(after, 460, 440, 639, 479, 4) > 0, c.exit_code == 1);
        }
    }
}

TEST(held_up_clock, the_flag_signal_sounds_on_waking) {
    scenario_outcome game = run_scenario(quick_start("0", "1") + " @46.5 stall:25 @80");
    std::vector<long> signals;
    for (const auto& [time_ms, rest] : game.events("tone"))
        if (rest == "700") signals.push_back(time_ms);
    EXPECT_EQ(signals, std::vector<long>{71500});
}

}  // namespace
