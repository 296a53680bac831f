// Whole games in the simulator: turns, flag falls, overtime, extended keys.
#include <gtest/gtest.h>

#include "platform/program/graphics.h"
#include "support/scenario.h"

namespace {

constexpr int white_colour = 9;
constexpr int black_colour = 8;
constexpr int overtime_colour = 12;
// The dialog moves its start prompt down with new lines on standard output.
const std::string dialog_new_lines(12, '\n');

std::vector<long> times_of(const scenario_outcome& outcome, const std::string& kind, const std::string& value) {
    std::vector<long> times;
    for (const auto& [time_ms, rest] : outcome.events(kind))
        if (rest == value) times.push_back(time_ms);
    return times;
}

TEST(turns, a_key_passes_the_turn_and_only_the_mover_counts_down) {
    // Graphics start at 1.1 s and White's clock counts from second 1.
    scenario_outcome game =
        run_scenario(quick_start() + " @10.5 shot:white.png @12.5 Space @15 shot:black.png @20 Esc");
    EXPECT_EQ(game.result.exit_code, 2);
    EXPECT_EQ(game.result.stdout_text, dialog_new_lines);

    const pc_model& white = game.shot("white.png");
    EXPECT_TRUE(shows_time_text(white, 0, "01:59:51", white_colour));
    // The patterned block marks White's end of the strip, then white.
    EXPECT_GT(count_colour(white, 26, 37, 85, 62, 12), 0);
    EXPECT_EQ(count_colour(white, 86, 37, 614, 62, 15), (614 - 86 + 1) * 26);

    const pc_model& black = game.shot("black.png");
    EXPECT_TRUE(shows_time_text(black, 0, "01:59:49", white_colour));  // as White's turn ended
    EXPECT_TRUE(shows_time_text(black, 1, "01:59:57", black_colour));
    EXPECT_EQ(count_colour(black, 26, 37, 554, 62, 15), (554 - 26 + 1) * 26);
    EXPECT_GT(count_colour(black, 555, 37, 614, 62, 12), 0);

    // One click after White's turn, two after Black's would follow.
    EXPECT_EQ(times_of(game, "tone", "900"), (std::vector<long>{1000, 12500}));
}

TEST(turns, a_flag_fall_in_the_normal_clock_ends_with_code_1) {
    scenario_outcome game = run_scenario(quick_start("0", "1") + " @61.5 shot:fallen.png @70");
    EXPECT_EQ(game.result.exit_code, 1);
    EXPECT_EQ(game.result.stdout_text, dialog_new_lines);
    const pc_model& fallen = game.shot("fallen.png");
    EXPECT_TRUE(shows_time_text(fallen, 0, "00:00:00", white_colour));
    EXPECT_GT(count_colour(fallen, 460, 440, 639, 479, 4), 0);  // "White out of time." / "PRESS A KEY"
    // The signal sounds once, before the message; the key then ends it.
    EXPECT_EQ(times_of(game, "tone", "700"), (std::vector<long>{61000}));
    EXPECT_EQ(times_of(game, "tone", "450"), (std::vector<long>{61165}));
    auto exits = game.events("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].first, 70000);
}

TEST(turns, word_game_overtime_counts_up_and_carries_across_turns) {
    scenario_outcome game = run_scenario(quick_start("0", "1") +
                                             " @61.3 shot:switching.png @65.5 shot:overtime.png @71.5 Space"
                                             " @75 Space @75.3 shot:next_turn.png @76.5 shot:counting.png @80.5 Esc",
                                         {"sword"});
    EXPECT_EQ(game.result.exit_code, 2);
    // Two signals in the pass that finds 00:00:00 and two in the next one,
    // until the overtime count reaches one second.
    EXPECT_EQ(times_of(game, "tone", "700"), (std::vector<long>{61000, 61275, 61550, 61825}));
    EXPECT_TRUE(shows_time_text(game.shot("switching.png"), 0, "00:00:00", white_colour));
    EXPECT_TRUE(shows_time_text(game.shot("overtime.png"), 0, "00:00:04", overtime_colour));
    // At the next turn the count goes on from the overtime at the key, drawn
    // in the side's colour until the shown second first changes.
    EXPECT_TRUE(shows_time_text(game.shot("next_turn.png"), 0, "00:00:10", white_colour));
    EXPECT_TRUE(shows_time_text(game.shot("counting.png"), 0, "00:00:11", overtime_colour));
    EXPECT_EQ(game.result.stdout_text, dialog_new_lines +
                                           "White has 0 minute(s) and 15 second(s) of overtime.\n"
                                           "Penalty points for White = 2.\n\n"
                                           "Black has 0 minute(s) and 0 second(s) of overtime.\n"
                                           "Penalty points for Black = 0.\n\n");
}

TEST(turns, a_key_waiting_at_the_start_of_a_turn_ends_it_at_once) {
    scenario_outcome game = run_scenario(quick_start() + " @5 \"ab\" @5.2 shot:after.png @9 Esc");
    auto keys = game.events("key");
    // After the setup's keys: 'a' ends White's turn, 'b' Black's right after the click.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[keys.size() - 3], (std::pair<long, std::string>{5000, "97"}));
    EXPECT_EQ(keys[keys.size() - 2], (std::pair<long, std::string>{5100, "98"}));
    // Black's clock was drawn and kept its time.
    EXPECT_TRUE(shows_time_text(game.shot("after.png"), 1, "02:00:00", black_colour));
}

TEST(turns, an_extended_key_ends_two_turns_and_its_code_can_pause) {
    // Down gives 0 and then 80, which is P for Black's turn.
    scenario_outcome game = run_scenario(quick_start() + " @5 Down @5.5 shot:paused.png @8 \"x\" @9 Esc");
    auto keys = game.events("key");
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[keys.size() - 4], (std::pair<long, std::string>{5000, "0"}));
    EXPECT_EQ(keys[keys.size() - 3], (std::pair<long, std::string>{5100, "80"}));
    EXPECT_EQ(keys[keys.size() - 2], (std::pair<long, std::string>{8000, "120"}));
    EXPECT_GT(count_colour(game.shot("paused.png"), 197, 130, 460, 180, 13), 0);
}

void draw_move_two() {
    setcolor(2);
    settextstyle(triplex_font, horiz_dir, 1);
    settextjustify(centre_text, top_text);
    outtextxy(316, 440, "002");
}

TEST(turns, the_move_number_is_erased_and_redrawn_before_white_moves) {
    scenario_outcome game =
        run_scenario(quick_start() + " @3 shot:move1.png @4 \"a\" @5 \"b\" @6 shot:move2.png @7 Esc");
    EXPECT_GT(count_colour(game.shot("move1.png"), 200, 430, 440, 479, 2), 0);
    // 002 exactly as drawn on a blank screen: nothing of 001 is left.
    const pc_model& move2 = game.shot("move2.png");
    pc_model expected = reference_play_screen(draw_move_two);
    for (int y = 430; y < 480; ++y)
        for (int x = 200; x <= 440; ++x)
            ASSERT_EQ(shown_colour(move2, x, y), shown_colour(expected, x, y)) << x << "," << y;
}

}  // namespace

namespace {

TEST(turns, the_time_warning_sounds_once_at_its_minute) {
    struct warning_case {
        const char* minute;
        std::vector<std::string> arguments;
        std::vector<long> warning_times;
    };
    const warning_case cases[] = {
        {"1", {}, {61000}},
        // At 0 minutes it comes right before the flag-fall signal.
        {"0", {}, {121000}},
        {"60", {}, {}},
        // In Word Game Mode again when the overtime reaches the minute.
        {"1", {"s"}, {61000, 181000}},
    };
    for (const warning_case& c : cases) {
        // White has two minutes and the flag falls at 121 s.
        std::string script = std::string("\"\\r0\\r2\\r\\r\\rny") + c.minute + "\\r\\r\" @190 Esc";
        scenario_outcome game = run_scenario(script, c.arguments);
        SCOPED_TRACE(c.minute);
        EXPECT_EQ(times_of(game, "tone", "42"), c.warning_times);
        EXPECT_EQ(times_of(game, "tone", "34").size(), c.warning_times.size());
        auto flag_falls = times_of(game, "tone", "700");
        ASSERT_FALSE(flag_falls.empty());
        EXPECT_EQ(flag_falls.front(), std::string(c.minute) == "0" ? 121550 : 121000);
    }
}

}  // namespace
