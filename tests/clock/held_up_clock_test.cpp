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
        {"normal clock",
         {},
         quick_start("0", "1") + " @46.5",
         " @72 shot:after.png @80",
         1,
         dialog_new_lines,
         "00:00:00",
         white_colour},
        // Ran out at 61 s; Esc at 76.5 s: 15 s of overtime.
        {"first turn",
         {"s"},
         quick_start("0", "1") + " @46.5",
         " @73.5 shot:after.png @76.5 Esc",
         2,
         word_game_report(15, 2),
         "00:00:12",
         overtime_colour},
        // A later turn from 6 s with 56 s left, stopped at 00:00:15: ran out
        // at 62 s, so 10 s lay beyond zero on waking; Esc at 77.5 s: 15 s.
        {"later turn",
         {"s"},
         quick_start("0", "1") + " @5.5 Space @6 Space @47.5",
         " @73.5 shot:after.png @77.5 Esc",
         2,
         word_game_report(15, 2),
         "00:00:11",
         overtime_colour},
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

// A hold that moves the shown minutes (or hours) but the seconds by at most
// a step left the old minutes digit drawn through the new one.
TEST(held_up_clock, a_hold_of_whole_minutes_leaves_the_picture_as_if_it_had_kept_running) {
    struct hold_case {
        std::vector<std::string> arguments;
        const char* before;  // the keys after the quick start, up to the hold
        int hold_seconds;
    };
    const hold_case cases[] = {
        {{}, " @4.6", 59},
        {{}, " @4.6", 60},
        {{}, " @4.6", 61},
        {{}, " @4.6", 120},
        {{}, " @4.6", 3600},
        // Counting up: White's one minute ran out at 61 s; overtime 00:00:09
        // when the PC stops.
        {{"s"}, " @70.6", 60},
        {{"s"}, " @70.6", 3600},
    };
    for (const hold_case& c : cases) {
        const bool word_game = !c.arguments.empty();
        SCOPED_TRACE((word_game ? "overtime, hold " : "hold ") + std::to_string(c.hold_seconds));
        const std::string start = quick_start(word_game ? "0" : "2", word_game ? "1" : "0") + c.before;
        const std::string seconds = std::to_string(c.hold_seconds);
        const std::string after = " +2 shot:after.png +1 Esc";
        // stall:S moves the script clock on by S, as +S does.
        scenario_outcome held = run_scenario(start + " stall:" + seconds + after, c.arguments);
        scenario_outcome running = run_scenario(start + " +" + seconds + after, c.arguments);
        const pc_model& held_picture = held.shot("after.png");
        const pc_model& running_picture = running.shot("after.png");
        int differing = 0;
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x)
                if (shown_colour(held_picture, x, y) != shown_colour(running_picture, x, y)) ++differing;
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(held.result.stdout_text, running.result.stdout_text);
    }
}

}  // namespace
