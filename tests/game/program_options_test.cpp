/*
 * Runs short command lines through parse and compares the returned options, or the refusal, with
 * what is expected. The first argument that is not an option settles word_game, and options may
 * stand before or after it without taking part in that choice. A refusal is accepted being false
 * together with a message, so those tests check the flag, a piece of the text and that it holds no
 * line break.
 */
#include "game/parsed_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Without options, the first argument's first character chooses the mode
// exactly as it always did; options around it do not move that choice.
TEST(program_options, the_first_other_argument_chooses_word_game_mode) {
    // An empty string still counts as the first plain argument, so {"", "s"} gives 0; "-s" gives 0
    // too, because its first character is the dash.
    struct {
        std::vector<const char*> arguments;
        int16_t word_game;
    } const cases[] = {
        {{}, 0},        {{"s"}, 1},  {{"S"}, 1},           {{"scrabble", "x"}, 1}, {{"x", "s"}, 0},       {{""}, 0},
        {{"", "s"}, 0}, {{"-s"}, 0}, {{"--help", "s"}, 1}, {{"--", "s"}, 1},       {{"--", "--help"}, 0},
    };
    for (const auto& c : cases) {
        parsed_options result = parse(c.arguments);
        ASSERT_TRUE(result.accepted) << result.message;
        EXPECT_EQ(result.options.word_game, c.word_game) << c.arguments.size();
    }
    // After "--" nothing is read as an option: "--help" becomes a plain argument, so it neither
    // asks for help nor, starting with a dash, chooses the mode.
    EXPECT_EQ(parse({"--", "--help"}).options.show_help, 0);
}

TEST(program_options, refuses_unknown_options_and_values_for_flags) {
    struct {
        std::vector<const char*> arguments;
        const char* message;
    } const cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"s", "--Help"}, "unknown option --Help"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--version="}, "--version takes no value"},
    };
    for (const auto& c : cases) {
        parsed_options result = parse(c.arguments);
        EXPECT_FALSE(result.accepted) << c.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos);
    }
}

// Announcements: wherever the option stands, alone for the normal level
// or with a level's name; any other value is refused in one line.
TEST(program_options, announce_takes_a_level_anywhere) {
    EXPECT_EQ(parse({"--announce"}).options.announce, 1);
    parsed_options late = parse({"s", "--announce"});
    EXPECT_EQ(late.options.announce, 1);
    EXPECT_EQ(late.options.word_game, 1);
    EXPECT_EQ(parse({"s"}).options.announce, 0);
    EXPECT_EQ(parse({"--announce=normal"}).options.announce, announce_normal);
    EXPECT_EQ(parse({"--announce=brief", "s"}).options.announce, announce_brief);
    EXPECT_EQ(parse({"--announce=full"}).options.announce, announce_full);
    // Level names are matched with their case, and an equals sign with nothing after it is
    // refused, unlike the bare option.
    for (const char* wrong : {"--announce=yes", "--announce=", "--announce=Brief"}) {
        parsed_options valued = parse({wrong});
        EXPECT_FALSE(valued.accepted) << wrong;
        EXPECT_NE(valued.message.find(": not a level (brief, normal or full)"), std::string::npos) << valued.message;
        EXPECT_EQ(valued.message.find('\n'), std::string::npos);
    }
}

}  // namespace
