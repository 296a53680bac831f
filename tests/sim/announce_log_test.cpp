#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scenario.h"

namespace {

using said_lines = std::vector<std::pair<long, std::string>>;

said_lines said(const scenario_outcome& outcome) {
    said_lines lines;
    for (const auto& [time_ms, rest] : outcome.events("say")) lines.emplace_back(time_ms, rest);
    return lines;
}

// The log without its say lines.
std::string unsaid(const std::string& log) {
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.find(" say ") == std::string::npos) kept += line + "\n";
    return kept;
}

const said_lines title_and_dialog(const std::vector<std::string>& answers) {
    said_lines lines = {
        {0, "\"Kalvendrome by the Kalvendrome authors. Project home, licence and help: see the README\""},
        {1000, "\"PRESS A KEY\""}};
    for (const std::string& answer : answers) lines.emplace_back(2000, "\"" + answer + "\"");
    return lines;
}

said_lines joined(said_lines first, const said_lines& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// A whole normal game: White 2 minutes, Black 1 hour, warning at 3 (so
// whole minutes from 5 down). The read key reads both clocks and leaves
// the turn running; after the flag fall it is an ordinary key again.
TEST(announce_log, says_a_whole_normal_game) {
    const scenario_outcome outcome = run_scenario(
        "@2 \"\\r0\\r2\\r1\\r\\rny3\\r\" @3 \" \" @70 \"c\" @80 Space @90 \"C\" @100 Space @150 \"c\"", {"--announce"});
    EXPECT_EQ(outcome.result.exit_code, 1);
    const said_lines expected =
        joined(title_and_dialog({"WHITE hours:", "0", "WHITE minutes:", "2", "BLACK hours:", "1",
                                 "BLACK minutes:", "Enable flashing clock ticks?", "no. Enable time warning?",
                                 "yes. At how many minutes?", "3", "PRESS A KEY TO BEGIN"}),
               {
                   {3100, "\"Move 1. White, 2 minutes. C reads both clocks\""},
                   {63000, "\"White, 1 minute\""},
                   {70000, "\"Move 1. White 53 seconds, running. Black not started.\""},
                   {73000, "\"White, 50 seconds\""},
                   {80100, "\"Black, 1 hour\""},
                   {90000, "\"Move 1. White 44 seconds. Black 59 minutes 50 seconds, running.\""},
                   {100250, "\"Move 2. White, 44 seconds\""},
                   {104000, "\"White, 40 seconds\""},
                   {114000, "\"White, 30 seconds\""},
                   {124000, "\"White, 20 seconds\""},
                   {134000, "\"White, 10 seconds\""},
                   {139000, "\"White, 5\""},
                   {140000, "\"White, 4\""},
                   {141000, "\"White, 3\""},
                   {142000, "\"White, 2\""},
                   {143000, "\"White, 1\""},
                   {144275, "\"White out of time. PRESS A KEY\""},
               });
    EXPECT_EQ(said(outcome), expected);
    // Only the keys that end turns reach the program, and the c after the
    // flag fall, which ends it.
    std::vector<std::string> play_keys;
    for (const auto& [time_ms, code] : outcome.events("key"))
        if (time_ms > 2000) play_keys.push_back(code);
    EXPECT_EQ(play_keys, (std::vector<std::string>{"32", "32", "32", "99"}));
}

// The read key is answered at its own instant with what the screen shows
// then, while the program sleeps for a key (mid-second, in a pause); in
// the program's own sounds (the clicks between turns, a signal) once they
// end and the screen shows where play stands. From the flag's fall on, it
// is the program's key. White 2 minutes, Black 1 hour.
TEST(announce_log, answers_the_read_key_at_once) {
    struct read_key_case {
        const char* name;
        const char* keys;
        long key_ms;
        said_lines answers;  // said in the second from the key on
        bool program_takes_it;
    };
    const std::string black_to_move = "\"Move 1. White 44 seconds. Black 1 hour, running.\"";
    const std::string paused = "Move 1. White 44 seconds. Black 59 minutes 51 seconds, paused.";
    const read_key_case cases[] = {
        {"mid-second in play",
         "@70.4 \"c\" @75 Esc",
         70400,
         {{70400, "\"Move 1. White 53 seconds, running. Black not started.\""}},
         false},
        {"in a pause",
         "@80 Space @90 \"P\" @91.5 \"c\" @93 \"x\" @95 Esc",
         91500,
         {{91500, "\"" + paused + "\""}},
         false},
        {"in the pause's signal",
         "@80 Space @90 \"P\" @90.1 \"c\" @93 \"x\" @95 Esc",
         90100,
         {{90350, "\"Paused. " + paused + "\""}},
         false},
        {"just after a turn change", "@80 Space @80.3 \"c\" @85 Esc", 80300, {{80300, black_to_move}}, false},
        {"in the click between turns", "@80 Space @80.05 \"c\" @85 Esc", 80050, {{80100, black_to_move}}, false},
        {"as the flag falls", "@123.1 \"c\"", 123100, {{123275, "\"White out of time. PRESS A KEY\""}}, true},
        {"after a flag fall", "@125 \"c\"", 125000, {}, true},
    };
    for (const read_key_case& test : cases) {
        const scenario_outcome outcome =
            run_scenario("@2 \"\\r0\\r2\\r1\\r\\rnn\" @3 \" \" " + std::string(test.keys), {"--announce"});
        said_lines answers;
        for (const auto& line : said(outcome))
            if (line.first >= test.key_ms && line.first < test.key_ms + 1000) answers.push_back(line);
        EXPECT_EQ(answers, test.answers) << test.name;
        bool taken = false;
        for (const auto& [time_ms, code] : outcome.events("key")) taken = taken || code == "99";
        EXPECT_EQ(taken, test.program_takes_it) << test.name;
        EXPECT_EQ(outcome.result.exit_code, test.program_takes_it ? 1 : 2) << test.name;
    }
}

// A whole Word Game Mode game: White 8 minutes with the warning at 7
// (whole minutes below 7), Black 1 minute into overtime, a pause, the
// report.
TEST(announce_log, says_a_whole_word_game) {
    const scenario_outcome outcome = run_scenario(
        "@2 \"\\r0\\r8\\r0\\r1\\rYy7\\r\" @3 \" \" @130 Space @195 \"c\" @260 \"x\" @270 \"P\" @275 \"x\" @300 Esc",
        {"s", "--announce"});
    EXPECT_EQ(outcome.result.exit_code, 2);
    const said_lines expected =
        joined(title_and_dialog({"WHITE hours:", "0", "WHITE minutes:", "8", "BLACK hours:", "0", "BLACK minutes:", "1",
                                 "Enable flashing clock ticks?", "yes. Enable time warning?",
                                 "yes. At how many minutes?", "7", "PRESS A KEY TO BEGIN"}),
               {
                   {3100, "\"Word Game Mode. Move 1. White, 8 minutes. C reads both clocks\""},
                   {123000, "\"White, 6 minutes\""},
                   {130100, "\"Black, 1 minute\""},
                   {140000, "\"Black, 50 seconds\""},
                   {150000, "\"Black, 40 seconds\""},
                   {160000, "\"Black, 30 seconds\""},
                   {170000, "\"Black, 20 seconds\""},
                   {180000, "\"Black, 10 seconds\""},
                   {185000, "\"Black, 5\""},
                   {186000, "\"Black, 4\""},
                   {187000, "\"Black, 3\""},
                   {188000, "\"Black, 2\""},
                   {189000, "\"Black, 1\""},
                   {190550, "\"Black in overtime\""},
                   {195000, "\"Move 1. White 5 minutes 54 seconds. Black 5 seconds of overtime, running.\""},
                   {250000, "\"Black, 1 minute of overtime\""},
                   {260250, "\"Move 2. White, 5 minutes 54 seconds\""},
                   {270350, "\"Paused\""},
                   {275100, "\"Black, 1 minute 9 seconds of overtime\""},
                   {300000,
                    "\"White has 0 minutes and 0 seconds of overtime. Penalty points for White = 0. "
                    "Black has 1 minute and 33 seconds of overtime. Penalty points for Black = 15.\""},
               });
    EXPECT_EQ(said(outcome), expected);
}

// The lines under the times are said at each turn and when they change;
// the arbiter's stop, each correction and the clocks starting again are
// said as the screen shows them, and the read key reads the stop.
TEST(announce_log, says_the_notes_under_the_times_and_the_arbiters_stop) {
    const said_lines dialog =
        title_and_dialog({"Enable flashing clock ticks?", "no. Enable time warning?", "no. PRESS A KEY TO BEGIN"});
    struct announced_game {
        const char* name;
        std::vector<std::string> arguments;
        const char* keys;
        said_lines play;
    };
    const announced_game games[] = {
        {"the arbiter's stop",
         {"--announce", "--arbiter", "--time-control=40/300+2:60"},
         "@5.5 F9 @6 Right @6.5 Up @7 \"+\" @7.5 \"c\" @8 Left @8.5 Down @9.5 F9 @10.5 \"c\" @15 Esc",
         {{3100, "\"Move 1. White, 5 minutes 2 seconds. Period 1: 40 to go. C reads both clocks\""},
          {5500, "\"Clocks stopped, White chosen\""},
          {6000, "\"Black chosen\""},
          {6500, "\"Black 6 minutes 2 seconds\""},
          {7000, "\"Black, 1 move made. Black, period 1: 39 to go\""},
          {7500,
           "\"Move 1. White 5 minutes, stopped, period 1: 40 to go. Black 6 minutes 2 seconds, period 1: 39 to go.\""},
          {8000, "\"White chosen\""},
          {8500, "\"White 4 minutes\""},
          {9500, "\"Clocks started\""},
          {10500,
           "\"Move 1. White 3 minutes 59 seconds, running, period 1: 40 to go. Black 6 minutes 2 seconds, period "
           "1: 39 to go.\""}}},
        // Five seconds, then two periods of five: White's main time runs
        // out at 9 in its second turn (from 6, 3 s left), the first
        // period's end at 14 is said, and the last one's at 19 with the
        // flag. A clock that goes up passes no mark, and a mark near a
        // turn's words is left out.
        {"byo-yomi's periods",
         {"--announce", "--byo-yomi=2x5", "--time-control=5"},
         "@5.5 Space @6.5 Space @30 Esc",
         {{3100, "\"Move 1. White, 5 seconds. 2 periods left. C reads both clocks\""},
          {5600, "\"Black, 5 seconds. 2 periods left\""},
          {6750, "\"Move 2. White, 3 seconds. 2 periods left\""},
          {10000, "\"White, 4\""},
          {11000, "\"White, 3\""},
          {12000, "\"White, 2\""},
          {13000, "\"White, 1\""},
          {14000, "\"White, 1 period left\""},
          {15000, "\"White, 4\""},
          {16000, "\"White, 3\""},
          {17000, "\"White, 2\""},
          {18000, "\"White, 1\""},
          {19275, "\"White, no period left. White out of time. PRESS A KEY\""}}},
    };
    for (const announced_game& game : games) {
        SCOPED_TRACE(game.name);
        const scenario_outcome outcome =
            run_scenario(std::string("@2 \"\\rnn\" @3 \" \" ") + game.keys, game.arguments);
        EXPECT_EQ(said(outcome), joined(dialog, game.play));
    }
}

// Taken back and typed again: the line as it now stands is said.
TEST(announce_log, says_an_answer_as_it_is_typed_and_taken_back) {
    const scenario_outcome outcome =
        run_scenario("@2 \"\\r1\" @2.5 \"2\" @3 Backspace @3.5 \"\\r\" @4 Esc", {"--announce"});
    const said_lines lines = said(outcome);
    const said_lines dialog(lines.begin() + 2, lines.begin() + 6);
    EXPECT_EQ(dialog,
              (said_lines{{2000, "\"WHITE hours:\""}, {2000, "\"1\""}, {2500, "\"2\""}, {3000, "\"WHITE hours: 1\""}}));
}

// Without --announce the log has no say line; with it, nothing else in
// the log changes (a c in the dialog is still an answer).
TEST(announce_log, changes_nothing_else) {
    const std::string script =
        "@2 \"\\r0\\r1\\r0\\r1\\rcy1\\r\" @3 \" \" @30 Space @100 Space @200 \"P\" @201 \"x\" @250 Esc";
    for (const char* mode : {"", "s"}) {
        const scenario_outcome plain = run_scenario(script, {mode});
        const scenario_outcome announced = run_scenario(script, {mode, "--announce"});
        EXPECT_TRUE(said(plain).empty());
        EXPECT_FALSE(said(announced).empty());
        EXPECT_EQ(unsaid(announced.result.log), plain.result.log) << mode;
        EXPECT_EQ(announced.result.stdout_text, plain.result.stdout_text);
        EXPECT_EQ(announced.result.exit_code, plain.result.exit_code);
    }
}

}  // namespace
