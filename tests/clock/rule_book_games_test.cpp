// Short games in the simulator under the rule books' timing methods, each
// with its answer worked out by hand from the rule it follows: the record's
// lines, the exit code, and what the screen shows at chosen instants.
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

// The record without its game_began column, the same on every line.
const std::string header =
    "move,player,seconds_used,seconds_left,overtime_seconds,seconds_added,penalty_added,ended_by,moves_added,"
    "periods_left,moves_to_go\n";

// Title, both options answered no, start: the time control gives the
// times. White's clock counts from second 1; each turn's clock from the
// whole second before it began (a click is 100 ms after White's turn, a
// double click 250 ms after Black's).
const std::string start_with_control = "\"\\rnn\\r\"";

std::string read_file(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The record's text with its ninth column, game_began, taken out.
std::string without_game_began(const std::string& record) {
    std::istringstream lines(record);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        size_t start = 0;
        for (int comma = 0; comma < 8 && start != std::string::npos; ++comma) start = line.find(',', start) + 1;
        const size_t end = line.find(',', start);
        kept += line.substr(0, start) + (end == std::string::npos ? "" : line.substr(end + 1)) + "\n";
    }
    return kept;
}

std::string temporary_path(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kalvendrome-" +
           std::to_string(::getpid()) + "-" + name;
}

// The text drawn at (x, baseline) as the screen log had it at time_ms.
std::string shown_text(const scenario_outcome& game, long time_ms, int x, int baseline) {
    static const std::regex text_entry(R"((\d+),(\d+),(\d+) "([^"]*)\")");
    std::string shown;
    for (const auto& [at_ms, rest] : game.events("screen")) {
        if (at_ms > time_ms) break;
        shown.clear();
        for (std::sregex_iterator it(rest.begin(), rest.end(), text_entry), end; it != end; ++it)
            if (std::stoi((*it)[1]) == x && std::stoi((*it)[2]) == baseline) shown = (*it)[4];
    }
    return shown;
}

// What the screen says at an instant: a side's time, the line under it,
// or a shared text at its place.
struct shown_at {
    double seconds;
    int x;
    int baseline;
    const char* text;  // "" for nothing there
};
constexpr int time_baseline = 341;
constexpr int period_baseline = 382;  // the first line under a time
constexpr int stop_line_baseline = 426;
constexpr int black_x = 460;

struct rule_book_game {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    int exit_code;
    std::string record;  // its lines after the header
    std::vector<shown_at> screen;
    std::vector<long> clicks_ms;  // the 900 Hz tones after the start's
};

TEST(rule_book_games, give_the_times_records_and_screens_the_rules_give) {
    const rule_book_game games[] = {
        // FIDE and US Chess: the clock shows the time for the next move, so
        // 10+2 starts at 12; each move made adds the next move's 2.
        {"increment from move one",
         {"--time-control=10+2"},
         start_with_control + " @3.5 Space @6.5 Space @7.5 Esc",
         2,
         "1,White,2,12,0,2,0,move,0,0,0\n"
         "1,Black,3,11,0,2,0,move,0,0,0\n"
         "2,White,1,11,0,0,0,esc,0,0,0\n",
         {{1.5, 0, time_baseline, "00:00:12"}, {3.6, black_x, time_baseline, "00:00:12"}},
         {3500, 6500, 6650}},
        // PGN: the last stage repeats. 2 moves in 20 s, then 2 in 10 again
        // and again: 10 s come after moves 2, 4, 6 ...; a second a move.
        {"repeating last stage",
         {"--time-control=2/20:2/10"},
         start_with_control +
             " @2.5 Space @3.5 Space @4.5 Space @5.5 Space @6.5 Space @7.5 Space @8.5 Space @9.5 Space @10.5 Esc",
         2,
         "1,White,1,19,0,0,0,move,0,0,0\n"
         "1,Black,1,19,0,0,0,move,0,0,0\n"
         "2,White,1,28,0,10,0,move,0,0,0\n"
         "2,Black,1,28,0,10,0,move,0,0,0\n"
         "3,White,1,27,0,0,0,move,0,0,0\n"
         "3,Black,1,27,0,0,0,move,0,0,0\n"
         "4,White,1,36,0,10,0,move,0,0,0\n"
         "4,Black,1,36,0,10,0,move,0,0,0\n"
         "5,White,1,35,0,0,0,esc,0,0,0\n",
         {{1.5, 0, period_baseline, "Period 1: 2 to go"},
          {2.55, 0, period_baseline, "Period 1: 1 to go"},
          {4.55, 0, period_baseline, "Period 2: 2 to go"},
          {8.55, 0, period_baseline, "Period 3: 2 to go"},
          {8.55, 0, time_baseline, "00:00:36"}},
         {2500, 3500, 3650, 4500, 5500, 5650, 6500, 7500, 7650, 8500, 9500, 9650}},
        // Byo-yomi, 2 periods of 5 s after 5 s: White's main time runs out
        // at 6 and the first period starts; the move at 9 keeps it (3 s
        // back to 5). Its next turn (from 10) uses a period up at 15, moves
        // at 17 in the second, and the third turn (from 18) loses it at 23.
        {"byo-yomi periods kept and lost",
         {"--time-control=5", "--byo-yomi=2x5"},
         start_with_control + " @9.5 Space @10.5 Space @17.5 Space @18.5 Space @30",
         1,
         "1,White,8,5,0,3,0,move,0,2,0\n"
         "1,Black,1,4,0,0,0,move,0,2,0\n"
         "2,White,7,5,0,2,0,move,0,1,0\n"
         "2,Black,1,3,0,0,0,move,0,2,0\n"
         "3,White,5,0,0,0,0,flag,0,0,0\n",
         {{5.5, 0, time_baseline, "00:00:01"},
          {6.5, 0, time_baseline, "00:00:05"},
          {6.5, 0, period_baseline, "2 periods left"},
          {15.5, 0, time_baseline, "00:00:05"},
          {15.5, 0, period_baseline, "1 period left"},
          {23.5, 0, time_baseline, "00:00:00"},
          {23.5, 0, period_baseline, "No period left"}},
         {9500, 10500, 10650, 17500, 18500, 18650}},
        // Canadian, 2 moves in 4 s after 5 s: White's period begins at 6
        // with the move being made as its first; the second, at 9, renews
        // the 4 s. The game ends by Esc in the renewed period.
        {"Canadian period renewed",
         {"--time-control=5", "--canadian=2/4"},
         start_with_control + " @7.5 Space @8.5 Space @9.5 Space @10.5 Space @12.5 Esc",
         2,
         "1,White,6,3,0,0,0,move,0,0,1\n"
         "1,Black,1,4,0,0,0,move,0,0,0\n"
         "2,White,1,4,0,2,0,move,0,0,2\n"
         "2,Black,1,3,0,0,0,move,0,0,0\n"
         "3,White,2,2,0,0,0,esc,0,0,2\n",
         {{5.5, 0, period_baseline, ""},
          {6.5, 0, time_baseline, "00:00:04"},
          {6.5, 0, period_baseline, "2 moves to go"},
          {7.6, 0, period_baseline, "1 move to go"},
          {9.6, 0, period_baseline, "2 moves to go"}},
         {7500, 8500, 8650, 9500, 10500, 10650}},
        // The sandglass: White uses 3 s, which Black has gained when its
        // clock starts (63), and wins back while Black's runs.
        {"hourglass as a sandglass control",
         {"--time-control=*60"},
         start_with_control + " @4.5 Space @7.5 Space @9.5 Esc",
         2,
         "1,White,3,57,0,0,0,move,0,0,0\n"
         "1,Black,3,60,0,0,0,move,0,0,0\n"
         "2,White,2,58,0,0,0,esc,0,0,0\n",
         {{3.5, 0, time_baseline, "00:00:58"},
          {4.7, black_x, time_baseline, "00:01:03"},
          {6.5, 0, time_baseline, "00:00:59"},
          {6.5, black_x, time_baseline, "00:01:01"},
          {8.5, black_x, time_baseline, "00:01:01"}},
         {4500, 7500, 7650}},
        // The same with the dialog's times, a minute each.
        {"hourglass with the dialog's times",
         {"--hourglass"},
         quick_start("0", "1") + " @4.5 Space @7.5 Space @9.5 Esc",
         2,
         "1,White,3,57,0,0,0,move,0,0,0\n"
         "1,Black,3,60,0,0,0,move,0,0,0\n"
         "2,White,2,58,0,0,0,esc,0,0,0\n",
         {{6.5, 0, time_baseline, "00:00:59"}, {6.5, black_x, time_baseline, "00:01:01"}},
         {4500, 7500, 7650}},
        // FIDE Art. 6.11 and 7.5.5: the arbiter stops both clocks at 3
        // (White 303 of 305), gives Black two minutes' worth, here one,
        // and a move, takes a minute and (below none) a move from White;
        // the stop is no turn: no click, no move, no increment. White's
        // clock runs on at 8 from 243 and the move at 10 adds the 5.
        {"stop and corrections in play",
         {"--time-control=300+5", "--arbiter"},
         start_with_control + " @3.5 F9 @4 Right Up \"+\" Left Down \"-\" @8.5 F9 @10.5 Space" +
             " @12.5 Space @13.5 Esc",
         2,
         "1,White,2,303,0,0,0,stop,0,0,0\n"
         "1,Black,0,365,0,60,0,correction,0,0,0\n"
         "2,Black,0,365,0,0,0,correction,1,0,0\n"
         "1,White,0,243,0,-60,0,correction,0,0,0\n"
         "1,White,5,243,0,0,0,resume,0,0,0\n"
         "1,White,4,246,0,5,0,move,0,0,0\n"
         "2,Black,2,368,0,5,0,move,0,0,0\n"
         "2,White,1,245,0,0,0,esc,0,0,0\n",
         {{3.6, 180, 171, "Clocks stopped"},
          {3.6, 0, stop_line_baseline, "> 0 moves made"},
          {3.6, black_x, stop_line_baseline, "0 moves made"},
          {4.5, 0, time_baseline, "00:04:03"},
          {4.5, black_x, time_baseline, "00:06:05"},
          {4.5, black_x, stop_line_baseline, "1 move made"},
          {7.5, 0, time_baseline, "00:04:03"},
          {8.6, 180, 171, ""},
          {8.6, 0, stop_line_baseline, ""},
          {9.5, 0, time_baseline, "00:04:02"}},
         {10500, 12500, 12650}},
        // Word Game Mode's overtime stands too. White's ran out at 61; at
        // 65 (4 s over) the arbiter takes the 4 s away, then adds two
        // minutes (10 points each); the overtime counts on from 120.
        {"stop and corrections in overtime",
         {"s", "--arbiter"},
         quick_start("0", "1") + " @65.5 F9 Up Down Down @70.5 F9 @72.5 Space @74.5 Esc",
         2,
         "1,White,64,0,4,0,0,stop,0,0,0\n"
         "1,White,0,0,0,4,0,correction,0,0,0\n"
         "1,White,0,0,60,-60,10,correction,0,0,0\n"
         "1,White,0,0,120,-60,10,correction,0,0,0\n"
         "1,White,5,0,120,0,0,resume,0,0,0\n"
         "1,White,66,0,122,0,0,move,0,0,0\n"
         "1,Black,2,58,0,0,0,esc,0,0,0\n",
         {{68, 0, time_baseline, "00:02:00"}, {71.5, 0, time_baseline, "00:02:01"}},
         {72500}},
        // US Chess: Bronstein's give-back comes only at the turn's end, so
        // the flag falls during the turn, at 6 with 5 s and a delay of 10.
        {"flag during Bronstein's delay",
         {"--time-control=5", "--bronstein=10"},
         start_with_control + " @20",
         1,
         "1,White,5,0,0,0,0,flag,0,0,0\n",
         {{6.5, 0, time_baseline, "00:00:00"}},
         {}},
        // The simple delay: the flag falls once the 3 s of delay and the
        // 5 s of time are both gone, at 9.
        {"flag after the simple delay",
         {"--time-control=5", "--delay=3"},
         start_with_control + " @20",
         1,
         "1,White,8,0,0,0,0,flag,0,0,0\n",
         {{1.5, 0, 404, "Delay 3 s"},
          {3.5, 0, 404, "Delay 1 s"},
          {4.5, 0, 404, ""},
          {4.5, 0, time_baseline, "00:00:05"},
          {8.5, 0, time_baseline, "00:00:01"},
          {9.5, 0, time_baseline, "00:00:00"}},
         {}},
    };
    for (const rule_book_game& g : games) {
        SCOPED_TRACE(g.name);
        const std::string record = temporary_path("rule_book.csv");
        std::vector<std::string> arguments = g.arguments;
        arguments.push_back("--record=" + record);
        scenario_outcome game = run_scenario(g.keys, arguments);
        EXPECT_EQ(game.result.exit_code, g.exit_code);
        EXPECT_EQ(without_game_began(read_file(record)), header + g.record);
        std::remove(record.c_str());
        for (const shown_at& at : g.screen)
            EXPECT_EQ(shown_text(game, std::lround(at.seconds * 1000), at.x, at.baseline), at.text)
                << "at " << at.seconds << " s, " << at.x << "," << at.baseline;
        std::vector<long> clicks;
        for (const auto& [time_ms, rest] : game.events("tone"))
            if (rest == "900" && time_ms > 1000) clicks.push_back(time_ms);
        EXPECT_EQ(clicks, g.clicks_ms);
    }
}

}  // namespace
