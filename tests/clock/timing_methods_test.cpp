// Whole games under the timing options: the times the screen shows at
// chosen instants, read from the simulator's screen log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace {

constexpr int white_colour = 9;
constexpr int black_colour = 8;
const std::string dialog_new_lines(12, '\n');

// Title, both options answered no, start: the time control gives the
// times, so the dialog asks nothing else. White's clock counts from second 1.
const std::string start_with_control = "\"\\rnn\\r\"";

// The time text of `side` on the screen as the log says it stood at
// `time_ms` ("" before any).
std::string shown_time(const scenario_outcome& game, long time_ms, int side) {
    static const std::regex text_entry(R"((\d+),(\d+),(\d+) "([^"]*)\")");
    std::string shown;
    for (const auto& [at_ms, rest] : game.events("screen")) {
        if (at_ms > time_ms) break;
        shown.clear();
        for (std::sregex_iterator it(rest.begin(), rest.end(), text_entry), end; it != end; ++it)
            if (std::stoi((*it)[1]) == side * 460 && (*it)[2] == "341") shown = (*it)[4];
    }
    return shown;
}

struct shown_at {
    double seconds;
    const char* white;
    const char* black;  // "" while Black's clock is not drawn yet
};

struct timing_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    std::vector<shown_at> expected;
};

TEST(timing_methods, show_the_times_each_method_gives_at_chosen_instants) {
    const timing_case cases[] = {
        // The first move's increment is on the clock from the start; each
        // move made adds the next one's, shown on the waiting clock at
        // once. Black's first turn counts from its own start.
        {"increment",
         {"--time-control=60+5"},
         start_with_control + " @5.5 Space @8.5 Space @20 Esc",
         {{1.5, "00:01:05", ""},
          {5.4, "00:01:01", ""},
          {5.55, "00:01:06", ""},
          {8.4, "00:01:06", "00:01:02"},
          {8.55, "00:01:06", "00:01:07"},
          {9.5, "00:01:05", "00:01:07"}}},
        // 2 moves in 60 s, then 30 s more to the end: the stage's time comes
        // with each player's own second move, and no more after it.
        {"stages",
         {"--time-control=2/60:30"},
         start_with_control + " @3.5 Space @5.5 Space @7.5 Space @9.5 Space @11.5 Space @13.5 Space @20 Esc",
         {{3.6, "00:00:58", "00:01:00"},
          {7.4, "00:00:56", "00:00:58"},
          {7.6, "00:01:26", "00:00:58"},
          {9.6, "00:01:26", "00:01:26"},
          {11.6, "00:01:24", "00:01:26"},
          {13.6, "00:01:24", "00:01:24"}}},
        // FIDE's way: the first stage's increment on the clock from the
        // start (70 s); its last move brings the next stage's time with
        // that stage's increment for the next move (68 + 30 + 5).
        {"stage with increments",
         {"--time-control=1/60+10:30+5"},
         start_with_control + " @3.5 Space @5.5 Space @7.5 Space @20 Esc",
         {{1.5, "00:01:10", ""},
          {3.6, "00:01:43", "00:01:10"},
          {5.6, "00:01:43", "00:01:43"},
          {7.6, "00:01:46", "00:01:43"}}},
        // Time odds: a control of its own for each player.
        {"time odds",
         {"--time-control=300+2,180"},
         start_with_control + " @3.5 Space @5.5 Space @20 Esc",
         {{1.5, "00:05:02", ""}, {3.6, "00:05:02", "00:03:00"}, {5.6, "00:05:02", "00:02:58"}}},
        // The first 3 seconds of each turn do not count.
        {"simple delay",
         {"--time-control=60", "--delay=3"},
         start_with_control + " @6.5 Space @12.5 Space @20 Esc",
         {{3.5, "00:01:00", ""},
          {4.5, "00:01:00", ""},
          {5.5, "00:00:59", ""},
          {6.6, "00:00:58", "00:01:00"},
          {9.5, "00:00:58", "00:01:00"},
          {10.5, "00:00:58", "00:00:59"},
          {12.6, "00:00:58", "00:00:57"}}},
        // Bronstein: the time used, up to 3 s, is given back at the turn's end.
        {"bronstein",
         {"--time-control=60", "--bronstein=3"},
         start_with_control + " @3.5 Space @8.5 Space @20 Esc",
         {{3.4, "00:00:58", ""},
          {3.6, "00:01:00", "00:01:00"},
          {8.4, "00:01:00", "00:00:55"},
          {8.6, "00:01:00", "00:00:58"}}},
        // No clock holds more than 99:59:59: a stage's time and an
        // increment stop there.
        {"stage time up to the display's limit",
         {"--time-control=1/359999:359999"},
         start_with_control + " @3.5 Space @5.5 Space @20 Esc",
         {{3.4, "99:59:57", ""}, {3.6, "99:59:59", "99:59:59"}, {5.6, "99:59:59", "99:59:59"}}},
        // The first move's increment, on the clock from the start, stops
        // there as well.
        {"increment up to the display's limit",
         {"--time-control=359990+3600"},
         start_with_control + " @3.5 Space @20 Esc",
         {{3.4, "99:59:57", ""}, {3.6, "99:59:59", "99:59:59"}}},
        // A delay works with the times the dialog asks too.
        {"delay with the dialog's times",
         {"--delay=2"},
         quick_start("0", "1") + " @4.5 Space @8.5 Esc",
         {{2.5, "00:01:00", ""},
          {3.5, "00:01:00", ""},
          {4.4, "00:00:59", ""},
          {6.5, "00:00:59", "00:01:00"},
          {7.5, "00:00:59", "00:00:59"}}},
    };
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario_outcome game = run_scenario(c.keys, c.arguments);
        EXPECT_EQ(game.result.exit_code, 2);
        for (const shown_at& at : c.expected) {
            const long ms = std::lround(at.seconds * 1000);
            EXPECT_EQ(shown_time(game, ms, 0), at.white) << "at " << at.seconds << " s";
            EXPECT_EQ(shown_time(game, ms, 1), at.black) << "at " << at.seconds << " s";
        }
    }
}

}  // namespace

namespace {

// What was under the old text is gone: the new time is drawn on a clean
// area, exactly as on a blank screen, in the side's colour.
TEST(timing_methods, the_waiting_clock_shows_the_time_added_without_a_trace_of_the_old) {
    scenario_outcome game = run_scenario(
        start_with_control + " @5.5 Space @5.55 shot:white_added.png @8.5 Space @8.55 shot:black_added.png @9 Esc",
        {"--time-control=60+5"});
    EXPECT_TRUE(shows_time_text(game.shot("white_added.png"), 0, "00:01:06", white_colour));
    EXPECT_TRUE(shows_time_text(game.shot("black_added.png"), 1, "00:01:07", black_colour));
}

TEST(timing_methods, a_flag_falls_at_zero_whatever_the_stage) {
    // Two moves were due in the first 5 s; the next stage's time never comes.
    scenario_outcome game = run_scenario(start_with_control + " @3.5 Space @20", {"--time-control=2/5:60"});
    EXPECT_EQ(game.result.exit_code, 1);
    EXPECT_EQ(shown_time(game, 8000, 1), "00:00:00");
    auto exits = game.events("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].first, 20000);
}

TEST(timing_methods, the_dialog_asks_only_the_options_under_a_time_control) {
    scenario_outcome game = run_scenario("@1 \"\\r\" @2 \"y\" @2.5 \"y5\\r\" @2.6 shot:dialog.png @3 \"\\r\" @4 Esc",
                                         {"--time-control=300+3"});
    const pc_model& dialog = game.shot("dialog.png");
    EXPECT_EQ(text_row(dialog, 1), "");
    EXPECT_EQ(text_row(dialog, 2), "");
    EXPECT_EQ(text_row(dialog, 3), "                         Enable flashing clock ticks? y");
    EXPECT_EQ(text_row(dialog, 5), "                             Enable time warning? y");
    EXPECT_EQ(text_row(dialog, 6), "                             At how many minutes? 5");
    EXPECT_EQ(shown_time(game, 3500, 0), "00:05:03");
}

}  // namespace

namespace {

std::string read_file(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string temporary_path(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kalvendrome-" +
           std::to_string(::getpid()) + "-" + name;
}

// White ends a turn 1 s into overtime, Black 61 s in, then Esc: the
// report charges each started minute, and the record has a line for each
// turn as it ended.
TEST(word_game_tournament_rules, charge_each_started_minute_and_record_every_turn) {
    const std::string record = temporary_path("record.csv");
    scenario_outcome game = run_scenario(quick_start("0", "1") + " @62.5 Space @183.5 Esc",
                                         {"s", "--penalty=minute", "--record=" + record});
    EXPECT_EQ(game.result.exit_code, 2);
    EXPECT_EQ(game.result.stdout_text, dialog_new_lines +
                                           "White has 0 minute(s) and 1 second(s) of overtime.\n"
                                           "Penalty points for White = 10.\n\n"
                                           "Black has 1 minute(s) and 1 second(s) of overtime.\n"
                                           "Penalty points for Black = 20.\n\n");
    EXPECT_EQ(read_file(record),
              "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added,ended_by,game_began,"
              "moves_added,periods_left,moves_to_go\n"
              "1,White,61,0,1,0,10,move,1970-01-01T00:00:01Z,0,0,0\n"
              "1,Black,121,0,61,0,20,esc,1970-01-01T00:00:01Z,0,0,0\n");
    std::remove(record.c_str());
}

TEST(word_game_tournament_rules, the_record_tells_time_left_and_added) {
    const std::string record = temporary_path("control.csv");
    scenario_outcome game = run_scenario(start_with_control + " @3.5 Space @8.5 \"p\" @9 Space @12.5 Space @13 Esc",
                                         {"--time-control=1/60+10:30", "--bronstein=2", "--record=" + record});
    EXPECT_EQ(game.result.exit_code, 2);
    // White starts with 70 s, the first move's 10 on the clock: 2 s used,
    // 2 back and the next stage's 30 added (its increment is 0). Black: 5
    // used, 2 back and 30 added, then a pause. White again: 3 used, 2 back;
    // the last turn, ended by Esc, earns nothing.
    EXPECT_EQ(read_file(record),
              "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added,ended_by,game_began,"
              "moves_added,periods_left,moves_to_go\n"
              "1,White,2,100,0,32,0,move,1970-01-01T00:00:01Z,0,0,0\n"
              "1,Black,5,97,0,32,0,pause,1970-01-01T00:00:01Z,0,0,0\n"
              "2,White,3,99,0,2,0,move,1970-01-01T00:00:01Z,0,0,0\n"
              "2,Black,0,97,0,0,0,esc,1970-01-01T00:00:01Z,0,0,0\n");
    std::remove(record.c_str());
}

// Every ending writes the running turn, and says how it ended.
TEST(word_game_tournament_rules, the_record_says_how_the_last_turn_ended) {
    struct {
        const char* name;
        std::string keys;
        std::vector<std::string> arguments;
        const char* last_line;
    } const cases[] = {
        {"a flag fall",
         start_with_control + " @70 Space",
         {"--time-control=60"},
         "1,White,60,0,0,0,0,flag,1970-01-01T00:00:01Z,0,0,0"},
        {"the overtime cap",
         quick_start("0", "1") + " @150 Esc",
         {"s", "--overtime-limit=1"},
         "1,White,120,0,60,0,10,flag,1970-01-01T00:00:01Z,0,0,0"},
        {"the end of the input",
         start_with_control + " @4",
         {"--time-control=60"},
         "1,White,2,58,0,0,0,input_ended,1970-01-01T00:00:01Z,0,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = temporary_path("ending.csv");
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--record=" + record);
        run_scenario(c.keys, arguments);
        const std::string lines = read_file(record);
        const size_t last = lines.rfind('\n', lines.size() - 2);
        EXPECT_EQ(lines.substr(last + 1), std::string(c.last_line) + "\n") << lines;
        std::remove(record.c_str());
    }
}

// What a turn earned is what the clock got: no more than its room below
// 99:59:59. The first move's increment is on the clock from the start,
// where it stops at 99:59:59 too: 2 s used, and 2 of the next 3600 fit.
TEST(word_game_tournament_rules, the_record_tells_the_time_added_up_to_the_display_limit) {
    const std::string record = temporary_path("limit.csv");
    scenario_outcome game =
        run_scenario(start_with_control + " @3.5 Space @13 Esc", {"--time-control=359990+3600", "--record=" + record});
    EXPECT_EQ(game.result.exit_code, 2);
    EXPECT_NE(read_file(record).find("\n1,White,2,359999,0,2,"), std::string::npos) << read_file(record);
    std::remove(record.c_str());
}

TEST(word_game_tournament_rules, a_record_that_cannot_be_written_stops_the_run_before_it_starts) {
    scenario_outcome game = run_scenario(start_with_control, {"--record=/nonexistent/kalvendrome/record.csv"});
    EXPECT_EQ(game.result.exit_code, 73);
    EXPECT_NE(game.result.error.find("cannot write the record file '/nonexistent/kalvendrome/record.csv'"),
              std::string::npos)
        << game.result.error;
    EXPECT_TRUE(game.result.log.empty());
}

// The cap on overtime ends the game as a lost one: the flag-fall signal,
// "White out of time.", then after a key the report and exit code 1. A
// clock held up past the cap stops at it.
TEST(word_game_tournament_rules, overtime_reaching_the_cap_loses_on_time) {
    struct {
        const char* name;
        std::string keys;
        long signal_ms;
    } const cases[] = {
        {"running", " @150 Esc", 121000},
        {"held up past the cap", " @100 stall:40 @150 Esc", 140000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scenario_outcome game = run_scenario(quick_start("0", "1") + c.keys, {"s", "--overtime-limit=1"});
        EXPECT_EQ(game.result.exit_code, 1);
        EXPECT_EQ(game.result.stdout_text, dialog_new_lines +
                                               "White has 1 minute(s) and 0 second(s) of overtime.\n"
                                               "Penalty points for White = 10.\n\n"
                                               "Black has 0 minute(s) and 0 second(s) of overtime.\n"
                                               "Penalty points for Black = 0.\n\n");
        EXPECT_EQ(shown_time(game, 149000, 0), "00:01:00");
        const auto screens = game.events("screen");
        ASSERT_FALSE(screens.empty());
        EXPECT_NE(screens.back().second.find("460,458,4 \"White out of time.\" 460,478,4 \"PRESS A KEY\""),
                  std::string::npos);
        std::vector<long> signals;
        for (const auto& [time_ms, rest] : game.events("tone"))
            if (rest == "700" && time_ms > 62000) signals.push_back(time_ms);
        EXPECT_EQ(signals, (std::vector<long>{c.signal_ms}));
        auto exits = game.events("exit");
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0].first, 150000);
    }
}

}  // namespace
