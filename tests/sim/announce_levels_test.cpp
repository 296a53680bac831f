#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/scenario.h"

namespace {

using said_lines = std::vector<std::pair<long, std::string>>;

constexpr int brief = 1;
constexpr int normal = 2;
constexpr int full = 4;
constexpr int every_level = brief | normal | full;
constexpr const char* level_names[] = {"brief", "normal", "full"};

// What was said during play (after the last switch to graphics: the
// title is graphics too), without the quotes.
said_lines said_in_play(const scenario_outcome& outcome) {
    long play_from_ms = 0;
    for (const auto& [time_ms, rest] : outcome.events("graphics")) play_from_ms = time_ms;
    said_lines lines;
    for (const auto& [time_ms, rest] : outcome.events("say"))
        if (time_ms >= play_from_ms) lines.emplace_back(time_ms, rest.substr(1, rest.size() - 2));
    return lines;
}

// A 5-minute game with 3-second increments (297+3: the first move's
// increment is on the clock from the start). White ends move 1 with 3:58
// and gets 4:01: move 2 begins a second before the 4-minute mark, which
// would cut its words. White ends move 2 with a pause; Black ends a turn
// with 3:57 and gets exactly 4:00, which passes no mark. The read key at
// 200.3 s, then White's long think to the flag.
TEST(announce_levels, say_a_blitz_game_as_each_level_words_it) {
    struct said_line {
        long time_ms;
        const char* text;
        int levels;
    };
    const said_line table[] = {
        {3100, "White, 5 minutes. C reads both clocks", brief},
        {3100, "Move 1. White, 5 minutes. C reads both clocks", normal | full},
        {63000, "White, 4 minutes", normal | full},
        {65600, "Black, 5 minutes", brief | normal},
        {65600, "Black, 5 minutes. White has 4 minutes 1 second, 3 seconds added", full},
        {70750, "White, 4 minutes", brief},
        {70750, "Move 2. White, 4 minutes 1 second", normal},
        {70750, "Move 2. White, 4 minutes 1 second. Black has 4 minutes 58 seconds, 3 seconds added", full},
        {75850, "Paused", every_level},
        {80100, "Black, 4 minutes", brief},
        {80100, "Black, 4 minutes 58 seconds", normal},
        {80100, "Black, 4 minutes 58 seconds. White has 3 minutes 59 seconds, 3 seconds added", full},
        {138000, "Black, 4 minutes", normal | full},
        {141750, "White, 3 minutes", brief},
        {141750, "Move 3. White, 3 minutes 59 seconds", normal},
        {141750, "Move 3. White, 3 minutes 59 seconds. Black has 4 minutes, 3 seconds added", full},
        {200000, "White, 3 minutes", normal | full},
        {200300, "Move 3. White 3 minutes, running. Black 4 minutes.", every_level},
        {260000, "White, 2 minutes", normal | full},
        {320000, "White, 1 minute", normal | full},
        {330000, "White, 50 seconds", normal | full},
        {340000, "White, 40 seconds", normal | full},
        {350000, "White, 30 seconds", normal | full},
        {360000, "White, 20 seconds", normal | full},
        {370000, "White, 10 seconds", every_level},
        {375000, "White, 5", every_level},
        {376000, "White, 4", every_level},
        {377000, "White, 3", every_level},
        {378000, "White, 2", every_level},
        {379000, "White, 1", every_level},
        {380275, "White out of time. PRESS A KEY", every_level},
    };
    const std::string keys =
        "@2 \"\\rnn\" @3 \" \" @65.5 Space @70.5 Space @75.5 \"P\" @80 \"x\" @141.5 Space @200.3 \"c\" @400 \"x\"";
    for (int level = 0; level < 3; ++level) {
        const std::string option = std::string("--announce=") + level_names[level];
        const scenario_outcome outcome = run_scenario(keys, {"--time-control=297+3", option});
        said_lines expected;
        for (const said_line& line : table)
            if ((line.levels & (1 << level)) != 0) expected.emplace_back(line.time_ms, line.text);
        EXPECT_EQ(said_in_play(outcome), expected) << option;
        EXPECT_EQ(outcome.result.exit_code, 1) << option;
    }
}

// A stage's time is added as an increment is: 1 move in a minute, then 2
// minutes more for the rest.
TEST(announce_levels, full_says_the_time_a_stage_adds) {
    const scenario_outcome outcome =
        run_scenario("@2 \"\\rnn\" @3 \" \" @13.5 Space @20 Esc", {"--time-control=1/60:120", "--announce=full"});
    // A control by moves: each turn says its period and the moves to it, the
    // full level the waiting player's too.
    const said_lines expected = {
        {3100, "Move 1. White, 1 minute. Period 1: 1 to go. C reads both clocks"},
        {13000, "White, 50 seconds"},
        {13600, "Black, 1 minute. Period 1: 1 to go. White has 2 minutes 50 seconds, 2 minutes added, period 2"}};
    EXPECT_EQ(said_in_play(outcome), expected);
}

std::string blitz_game() {
    std::ifstream file(KALVENDROME_BLITZ_GAME);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool starts_with(const std::string& text, const char* start) { return text.rfind(start, 0) == 0; }

// Roughly as long as espeak-ng takes to say it: its default 175 words a
// minute, a number one word.
double speech_seconds(const std::string& text) {
    int words = 0;
    bool in_word = false;
    for (const char code : text) {
        const bool word_character = std::isalnum(static_cast<unsigned char>(code)) != 0;
        if (word_character && !in_word) ++words;
        in_word = word_character;
    }
    return words * 60.0 / 175.0;
}

// The times of the turns' words: each within a quarter second of the key
// that ended the turn before (the click between them), and the first.
std::vector<long> turn_times_ms(const scenario_outcome& outcome, const said_lines& lines) {
    std::vector<long> turns = {lines.front().first};
    for (const auto& [key_ms, code] : outcome.events("key")) {
        if (code != "32" || key_ms < lines.front().first) continue;
        for (const auto& line : lines) {
            if (line.first >= key_ms && line.first <= key_ms + 300) {
                turns.push_back(line.first);
                break;
            }
        }
    }
    return turns;
}

// Every line names whose clock it is about (or is the pause), and nothing
// but the next turn or a flag comes within two seconds of a turn's words.
void check_blitz_lines(const std::string& option, const said_lines& lines, const std::vector<long>& turns_ms) {
    long last_turn_ms = -1;
    for (const auto& [time_ms, text] : lines) {
        EXPECT_TRUE(starts_with(text, "Move ") || starts_with(text, "White") || starts_with(text, "Black") ||
                    text == "Paused")
            << option << " at " << time_ms << ": " << text;
        if (std::find(turns_ms.begin(), turns_ms.end(), time_ms) != turns_ms.end()) {
            last_turn_ms = time_ms;
        } else if (text.find("out of time") == std::string::npos) {
            EXPECT_GT(time_ms - last_turn_ms, 2000) << option << ": " << text << " at " << time_ms;
        }
    }
}

// The share of play the lines are heard, as speech is: each until the next
// one replaces it.
double heard_share(const said_lines& lines, long end_ms) {
    double heard_s = 0;
    for (size_t index = 0; index < lines.size(); ++index) {
        const long until_ms = index + 1 < lines.size() ? lines[index + 1].first : end_ms;
        heard_s += std::min(speech_seconds(lines[index].second), (until_ms - lines[index].first) / 1000.0);
    }
    return heard_s / ((end_ms - lines.front().first) / 1000.0);
}

// The whole blitz game (tests/sim/blitz_game.script) at each level; brief
// talks at most a fifth of the time.
TEST(announce_levels, marks_name_their_clock_and_never_cut_a_turn) {
    const std::string script = blitz_game();
    ASSERT_FALSE(script.empty()) << KALVENDROME_BLITZ_GAME;
    for (int level = 0; level < 3; ++level) {
        const std::string option = std::string("--announce=") + level_names[level];
        const scenario_outcome outcome = run_scenario(script, {"--time-control=300+3", option});
        ASSERT_EQ(outcome.result.exit_code, 1) << option;
        const said_lines lines = said_in_play(outcome);
        ASSERT_FALSE(lines.empty()) << option;
        check_blitz_lines(option, lines, turn_times_ms(outcome, lines));
        if (level == 0) {
            EXPECT_LE(heard_share(lines, outcome.result.end_ms), 0.2);
        }
    }
}

}  // namespace
