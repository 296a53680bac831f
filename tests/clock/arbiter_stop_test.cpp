// The arbiter's keys: opt-in, F9 alone stops the clocks, and the stop
// ends only by F9 or the game's end; what it drew goes without a trace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace {

// Title, both options answered no, start: White's clock counts from 1.
const std::string start_with_control = "\"\\rnn\\r\"";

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

// The record's lines after its header, each cut after its `ended` column.
std::vector<std::string> record_lines(const std::string& path) {
    std::istringstream lines(read_file(path));
    std::vector<std::string> kept;
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        size_t end = 0;
        for (int comma = 0; comma < 8 && end != std::string::npos; ++comma) end = line.find(',', end + 1);
        kept.push_back(line.substr(0, end));
    }
    return kept;
}

std::vector<std::pair<long, std::string>> keys_after(const scenario_outcome& game, long from_ms) {
    std::vector<std::pair<long, std::string>> keys;
    for (const auto& key : game.events("key"))
        if (key.first >= from_ms) keys.push_back(key);
    return keys;
}

bool ever_shown(const scenario_outcome& game, const std::string& text) {
    for (const auto& [time_ms, rest] : game.events("screen"))
        if (rest.find(text) != std::string::npos) return true;
    return false;
}

TEST(arbiter_stop, f9_stops_only_with_the_option_and_every_other_key_does_as_before) {
    // Without the option F9 gives 0 and 67, which end two turns.
    scenario_outcome plain = run_scenario(start_with_control + " @3.5 F9 @6 Esc", {"--time-control=60"});
    EXPECT_EQ(keys_after(plain, 3500),
              (std::vector<std::pair<long, std::string>>{{3500, "0"}, {3600, "67"}, {6000, "27"}}));
    EXPECT_FALSE(ever_shown(plain, "Clocks stopped"));

    // With it, Down still ends a turn and pauses the next, as on the PC.
    scenario_outcome arbiter = run_scenario(start_with_control + " @3.5 Down @4 shot:paused.png @5 \"x\" @6 Esc",
                                            {"--time-control=60", "--arbiter"});
    EXPECT_EQ(keys_after(arbiter, 3500),
              (std::vector<std::pair<long, std::string>>{{3500, "0"}, {3600, "80"}, {5000, "120"}, {6000, "27"}}));
    EXPECT_GT(count_colour(arbiter.shot("paused.png"), 197, 130, 460, 180, 13), 0);
    EXPECT_FALSE(ever_shown(arbiter, "Clocks stopped"));
}

// Keys that are no correction do nothing in a stop; it ends with F9, or
// with the game: Esc, or the input's end (a closed window).
TEST(arbiter_stop, holds_until_f9_or_the_games_end) {
    struct stop_case {
        const char* name;
        std::string keys;
        int exit_code;
        std::vector<std::string> lines;
    };
    const stop_case cases[] = {
        {"Esc ends the game from a stop",
         " @3.5 F9 @4 Space \"p\" Enter Home F1 @9 Esc",
         2,
         {"1,White,2,58,0,0,0,stop", "1,White,2,58,0,0,0,esc"}},
        {"the input's end", " @3.5 F9 @4 Space", 2, {"1,White,2,58,0,0,0,stop", "1,White,2,58,0,0,0,input_ended"}},
        // A clock taken to zero loses on time as soon as it runs on.
        {"a time taken to zero",
         " @3.5 F9 Down @5.5 F9 @8 Esc",
         1,
         {"1,White,2,58,0,0,0,stop", "1,White,0,0,0,-58,0,correction", "1,White,2,0,0,0,0,resume",
          "1,White,2,0,0,0,0,flag"}},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string record = temporary_path("stop.csv");
        scenario_outcome game =
            run_scenario(start_with_control + c.keys, {"--time-control=60", "--arbiter", "--record=" + record});
        EXPECT_EQ(game.result.exit_code, c.exit_code);
        EXPECT_EQ(record_lines(record), c.lines);
        std::remove(record.c_str());
        // No turn ended: Black's clock never started, and no click sounded.
        EXPECT_FALSE(ever_shown(game, "\"Black\""));
        for (const auto& [time_ms, rest] : game.events("tone")) EXPECT_FALSE(rest == "900" && time_ms > 1000);
    }
}

// White's count is the move number at the bottom: drawn again at once,
// and advanced from there before White's next turn.
TEST(arbiter_stop, a_correction_of_whites_count_moves_the_move_number) {
    scenario_outcome game = run_scenario(start_with_control + " @3.5 F9 @3.6 \"+\" @3.7 \"+\" @3.8 \"-\" @4.5 F9" +
                                             " @5.5 Space @6.5 Space @7.5 shot:next.png @8 Esc",
                                         {"--time-control=60", "--arbiter"});
    std::vector<std::string> numbers;
    for (const auto& [time_ms, rest] : game.events("screen")) {
        const size_t at = rest.find("299,458,2 \"");
        if (at == std::string::npos) continue;
        const std::string number = rest.substr(at + 11, rest.find('"', at + 11) - at - 11);
        if (numbers.empty() || numbers.back() != number) numbers.push_back(number);
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"001", "002", "003", "002", "003"}));
}

// The notice and the move counts are drawn again in the background colour
// when the clocks run on: the screen is as it was before the stop.
TEST(arbiter_stop, leaves_no_trace_when_the_clocks_run_on) {
    scenario_outcome game = run_scenario(start_with_control + " @2.5 shot:before.png @3.2 F9 Right Up \"+\" Left Down" +
                                             " @3.5 shot:stopped.png @4.2 F9 @4.5 shot:after.png @6 Esc",
                                         {"--time-control=600", "--arbiter"});
    const pc_model& before = game.shot("before.png");
    const pc_model& stopped = game.shot("stopped.png");
    const pc_model& after = game.shot("after.png");
    EXPECT_GT(count_colour(stopped, 180, 130, 460, 182, 4), 0);
    // Below White's time (the time itself was corrected), and all of Black's
    // half but its time, drawn by the correction.
    int differing = 0;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            const bool time_area = y >= 290 && y <= 360 && (x <= 250 || x >= 460);
            if (!time_area && shown_colour(before, x, y) != shown_colour(after, x, y)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(shows_time_text(after, 0, "00:08:58", 9));
    EXPECT_TRUE(shows_time_text(after, 1, "00:11:00", 8));
}

}  // namespace
