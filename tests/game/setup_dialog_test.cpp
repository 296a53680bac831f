// The setup dialog: answers, options, and where everything lands on the
// text screen.
#include <gtest/gtest.h>

#include "support/scenario.h"

namespace {

// Stands for the indent of a row, so text after blanks(30) begins in column 31.
std::string blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

// Rows and columns count from 1 as on the screen, while the cells lie row by row from 0: row 2,
// column 31 is cell text_columns + 30. Neither is checked, so both must lie on the screen.
uint8_t attribute_at(const pc_model& model, int row, int column) {
    return model.cells[(row - 1) * text_columns + (column - 1)].attribute;
}

// Hours that give nothing usable, such as "ab" or "-5", count as none, and no time at all becomes
// two hours: "-5" alone shows 02:00:00, but with 30 minutes it shows 00:30:00. Minutes are not
// carried into hours, so 90 stays 00:90:00.
TEST(setup_dialog, turns_answers_into_the_starting_time) {
    struct answer_case {
        const char* hours;
        const char* minutes;
        const char* first_text;
    };
    const answer_case cases[] = {
        {"", "", "02:00:00"},      {"0", "30", "00:30:00"},  {"0", "90", "00:90:00"}, {"1", "0", "01:00:00"},
        {"10", "", "10:00:00"},    {"999", "", "999:00:00"}, {" 5", "", "05:00:00"},  {"5x", "", "05:00:00"},
        {"ab", "", "02:00:00"},    {"+5", "", "05:00:00"},   {"-5", "", "02:00:00"},  {"-5", "30", "00:30:00"},
        {"1234", "", "123:00:00"},
    };
    for (const answer_case& c : cases) {
        // The first Enter comes before the questions. Then follow White's two answers, two empty
        // ones for Black, n to both options and the Enter that starts the game, which must be
        // running by the shot at 1.5 seconds.
        std::string script =
            std::string("\"\\r") + c.hours + "\\r" + c.minutes + "\\r\\r\\rnn\\r\" @1.5 shot:first.png @2 Esc";
        scenario_outcome game = run_scenario(script);
        EXPECT_EQ(game.result.exit_code, 2) << c.hours << "/" << c.minutes;
        EXPECT_TRUE(shows_time_text(game.shot("first.png"), 0, c.first_text, 9)) << c.hours << "/" << c.minutes;
    }
}

TEST(setup_dialog, a_fourth_character_is_refused_and_not_echoed) {
    scenario_outcome game = run_scenario("\"\\r1234\\r\\r\\r\\rnn\\r\" @1 shot:dialog.txt @2 Esc");
    EXPECT_EQ(text_row(game.shot("dialog.txt"), 2), blanks(30) + "WHITE hours: 123");
}

TEST(setup_dialog, lays_out_its_rows_columns_and_colours) {
    // The shot is taken at 1 second, before the Enter at 2 seconds starts the game, so the
    // finished dialog is still on the screen.
    scenario_outcome on = run_scenario("\"\\r1\\r2\\r3\\r4\\ryy5\\r\" @1 shot:dialog.txt @2 \"\\r\" @3 Esc");
    const pc_model& screen = on.shot("dialog.txt");
    const std::pair<int, std::string> rows[] = {
        {1, ""},
        {2, blanks(30) + "WHITE hours: 1"},
        {3, blanks(30) + "WHITE minutes: 2"},
        {4, ""},
        {5, blanks(30) + "BLACK hours: 3"},
        {6, blanks(30) + "BLACK minutes: 4"},
        {7, ""},
        {8, ""},
        {9, blanks(25) + "Enable flashing clock ticks? y"},
        {10, ""},
        {11, blanks(29) + "Enable time warning? y"},
        {12, blanks(29) + "At how many minutes? 5"},
        {25, blanks(29) + "PRESS A KEY TO BEGIN"},
    };
    for (const auto& [row, text] : rows) EXPECT_EQ(text_row(screen, row), text) << "row " << row;
    EXPECT_EQ(attribute_at(screen, 2, 31), 11);
    // The label "WHITE hours: " fills columns 31 to 43, so the typed answer starts in column 44.
    EXPECT_EQ(attribute_at(screen, 2, 44), 7);  // answers in the console's own colours
    EXPECT_EQ(attribute_at(screen, 5, 31), 4);
    EXPECT_EQ(attribute_at(screen, 9, 26), 14);
    EXPECT_EQ(attribute_at(screen, 9, 55), 14);  // the yes/no key in yellow
    EXPECT_EQ(attribute_at(screen, 25, 30), 130);
    EXPECT_FALSE(screen.cursor_visible);

    // With the warning refused, the minutes question is never asked: row 12 stays empty and the
    // start prompt stands in row 23 instead of 25.
    scenario_outcome off = run_scenario("\"\\r1\\r2\\r3\\r4\\ryn\" @1 shot:dialog.txt @2 \"\\r\" @3 Esc");
    EXPECT_EQ(text_row(off.shot("dialog.txt"), 12), "");
    EXPECT_EQ(text_row(off.shot("dialog.txt"), 23), blanks(29) + "PRESS A KEY TO BEGIN");
}

TEST(setup_dialog, option_keys_and_extended_keys) {
    struct option_case {
        const char* keys;  // after the four time answers
        bool flashing;
        int prompt_row;  // where the start prompt stands
    };
    const option_case cases[] = {
        {"\"yn\\r\"", true, 23},
        {"\"Yn\\r\"", true, 23},
        {"\"nn\\r\"", false, 23},
        {"\"\\rn\\r\"", false, 23},
        {"\"ny\\r\\r\"", false, 25},
        // An extended key answers no; its second code (72, H) answers the
        // warning question.
        {"Up \"\\r\"", false, 23},
        // At the warning question its 0 answers no and 80 starts the game.
        {"\"n\" Down", false, 23},
        // At the start prompt it starts the game once, leaving nothing behind.
        {"\"nn\" Down", false, 23},
    };
    for (const option_case& c : cases) {
        std::string script =
            std::string("\"\\r\\r\\r\\r\\r\" ") + c.keys + " @1 shot:dialog.txt @3.5 shot:play.png @4 Esc";
        scenario_outcome game = run_scenario(script);
        SCOPED_TRACE(c.keys);
        EXPECT_EQ(game.result.exit_code, 2);
        EXPECT_EQ(text_row(game.shot("dialog.txt"), c.prompt_row), blanks(29) + "PRESS A KEY TO BEGIN");
        // The corners are inclusive, so the square is 101 pixels wide and high. Without flashing
        // ticks every pixel in it is white; with them some are not.
        int white_in_square = count_colour(game.shot("play.png"), 265, 175, 365, 275, 15);
        if (c.flashing)
            EXPECT_LT(white_in_square, 101 * 101);
        else
            EXPECT_EQ(white_in_square, 101 * 101);
        // No code was left over for the game: only the start click, no pause.
        int clicks = 0;
        // A key code left in the queue would reach the running game and could sound a further
        // click, so exactly one is expected.
        for (const auto& tone : game.events("tone")) clicks += tone.second == "900";
        EXPECT_EQ(clicks, 1);
    }
    // Up arrives as two codes: 0 answers the flashing question with no, and 72 is then echoed as H
    // at the warning question.
    scenario_outcome extended = run_scenario("\"\\r\\r\\r\\r\\r\" Up \"\\r\" @1 shot:dialog.txt @4 Esc");
    EXPECT_EQ(text_row(extended.shot("dialog.txt"), 11), blanks(29) + "Enable time warning? H");
}

TEST(setup_dialog, input_ending_anywhere_ends_the_program_through_its_own_paths) {
    // The input stops before the first key, at White's hours before and after a digit, at the
    // warning question, and at the start prompt.
    const char* scripts[] = {"", "\"\\r\"", "\"\\r5\"", "\"\\r1\\r2\\r3\\r4\\ry\"", "\"\\r\\r\\r\\r\\rnn\""};
    for (const char* script : scripts) {
        scenario_outcome game = run_scenario(script);
        EXPECT_EQ(game.result.exit_code, 2) << script;
        EXPECT_LT(game.result.end_ms, 5000) << script;
    }
}

}  // namespace
