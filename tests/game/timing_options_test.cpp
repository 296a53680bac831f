// The timing options on the command line: what they are read as, and the
// values refused before anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clock/option_values.h"
#include "game/parsed_options.h"

namespace {

// Writes a player's stages as MOVES/SECONDS+INCREMENT with a space between them, so that a whole
// control compares as one string. Two stages read "40/5400+30 0/1800+30"; 0 moves marks a stage
// without a move count, and a control without stages gives an empty string.
std::string stages_of(const time_control& control) {
    std::string text;
    for (int16_t i = 0; i < control.stage_count; ++i) {
        const time_stage& stage = control.stages[i];
        if (i > 0) text += " ";
        text += std::to_string(stage.moves) + "/" + std::to_string(stage.seconds) + "+" +
                std::to_string(stage.increment_seconds);
    }
    return text;
}

// A colon separates stages and a comma separates White's control from Black's; without a comma
// both players get the same one. Thus "300+2,180" gives White 300 seconds with 2 added and Black
// 180 with none. A leading zero does not change the base, so 0900 is 900, and 359999 is the
// largest accepted number of seconds.
TEST(timing_options, read_time_controls_in_stages_for_both_players_or_each) {
    struct {
        const char* argument;
        const char* white;
        const char* black;
    } const cases[] = {
        {"--time-control=900", "0/900+0", "0/900+0"},
        {"--time-control=300+3", "0/300+3", "0/300+3"},
        {"--time-control=40/9000", "40/9000+0", "40/9000+0"},
        {"--time-control=40/5400+30:1800+30", "40/5400+30 0/1800+30", "40/5400+30 0/1800+30"},
        {"--time-control=40/7200:20/3600:1800", "40/7200+0 20/3600+0 0/1800+0", "40/7200+0 20/3600+0 0/1800+0"},
        {"--time-control=300+2,180", "0/300+2", "0/180+0"},
        {"--time-control=0900+0", "0/900+0", "0/900+0"},
        {"--time-control=359999", "0/359999+0", "0/359999+0"},
        {"--time-control=*300", "0/300+0", "0/300+0"},
        {"--time-control=*300,*180", "0/300+0", "0/180+0"},
    };
    for (const auto& c : cases) {
        parsed_options result = parse({c.argument});
        // Stops the test at a refusal, since the stages compared below would then mean nothing.
        ASSERT_TRUE(result.accepted) << c.argument << ": " << result.message;
        EXPECT_EQ(stages_of(result.options.timing.rules.controls[0]), c.white) << c.argument;
        EXPECT_EQ(stages_of(result.options.timing.rules.controls[1]), c.black) << c.argument;
    }
}

TEST(timing_options, read_the_delays_the_word_game_rules_and_the_record) {
    // Options stand on both sides of "s" here, which shows that the plain argument neither ends
    // the options nor has to come first.
    parsed_options result = parse({"--delay=5", "s", "--penalty=minute", "--overtime-limit=10", "--record=game.csv"});
    ASSERT_TRUE(result.accepted) << result.message;
    const timing_options& timing = result.options.timing;
    EXPECT_EQ(timing.rules.delay_seconds, 5);
    EXPECT_EQ(timing.rules.bronstein_seconds, 0);
    EXPECT_EQ(timing.rules.penalty_per_started_minute, 1);
    // The option is given in minutes but kept in seconds: 10 * 60 = 600.
    EXPECT_EQ(timing.rules.overtime_limit_seconds, 600);
    EXPECT_STREQ(timing.record_path, "game.csv");
    EXPECT_EQ(result.options.word_game, 1);

    // The upper limit itself is accepted; 3601 is refused further down for the delay.
    EXPECT_EQ(parse({"--bronstein=3600"}).options.timing.rules.bronstein_seconds, 3600);

    // After a main time of SECONDS, in a sandglass, and the arbiter's keys.
    const timing_rules overtimes = parse({"--byo-yomi=5x30", "--time-control=600"}).options.timing.rules;
    EXPECT_EQ(overtimes.byo_yomi_periods, 5);
    EXPECT_EQ(overtimes.byo_yomi_seconds, 30);
    const timing_rules canadian = parse({"--canadian=10/300"}).options.timing.rules;
    EXPECT_EQ(canadian.canadian_moves, 10);
    EXPECT_EQ(canadian.canadian_seconds, 300);
    EXPECT_EQ(parse({"--hourglass"}).options.timing.rules.hourglass, 1);
    // The star alone turns the hourglass on, without --hourglass being given. That is why "*300"
    // with "s" is refused below in the name of --hourglass.
    EXPECT_EQ(parse({"--time-control=*300"}).options.timing.rules.hourglass, 1);
    EXPECT_EQ(parse({"--time-control=300"}).options.timing.rules.hourglass, 0);
    EXPECT_EQ(parse({"--arbiter", "s"}).options.timing.rules.arbiter_keys, 1);
    // None of them: the plain clock, whose dialog asks the times.
    EXPECT_EQ(parse({"s"}).options.timing.rules.controls[0].stage_count, 0);
}

// Covers malformed values, values just outside their limits, and options that exclude each other.
// Exclusion goes by an option being given, not by its value, so --delay=0 with --bronstein=0 is
// still refused. The two names come in a fixed order whatever the command line's: --hourglass
// before --byo-yomi is reported as "--byo-yomi and --hourglass". Options that need Word Game Mode
// follow the first plain argument, so an "s" after "x" does not satisfy them.
TEST(timing_options, refuse_bad_values_with_one_line_saying_why) {
    struct {
        // A list, because the conflicts only show when several options, or an option and "s", are
        // given together.
        std::vector<const char*> arguments;
        // Only a part of the message has to match. Some rows include the echoed option and value
        // to check them as well; others hold just the reason.
        const char* message;
    } const cases[] = {
        {{"--time-control"}, "--time-control needs a value (--time-control=300+3)"},
        {{"--time-control="}, "--time-control needs a value"},
        {{"--time-control=abc"}, "--time-control=abc: not a time control"},
        {{"--time-control=?"}, "--time-control=?: not a time control"},
        {{"--time-control=-"}, "--time-control=-: not a time control"},
        {{"--time-control=*180+2"}, "--time-control=*180+2: a sandglass is *SECONDS alone"},
        {{"--time-control=*60:60"}, "a sandglass is *SECONDS alone"},
        {{"--time-control=*0"}, "a stage of no time"},
        {{"--time-control=*300,180"}, "both players' times are sandglasses, or none"},
        {{"--time-control=-300"}, "--time-control=-300: not a time control"},
        {{"--time-control=300+"}, "--time-control=300+: an increment from 0 to 3600 seconds"},
        {{"--time-control=300+3601"}, "an increment from 0 to 3600 seconds"},
        {{"--time-control=300+-1"}, "an increment from 0 to 3600 seconds"},
        {{"--time-control=0"}, "--time-control=0: a stage of no time"},
        {{"--time-control=40/0"}, "a stage of no time"},
        {{"--time-control=0/300"}, "a stage of no moves"},
        {{"--time-control=1001/300"}, "--time-control=1001/300: a number too large"},
        {{"--time-control=360000"}, "a number too large (a stage has at most 1000 moves and 359999 seconds)"},
        {{"--time-control=99999999999999999999"},
         "a number too large (a stage has at most 1000 moves and 359999 seconds)"},
        {{"--time-control=40/360000"}, "a number too large (a stage has at most 1000 moves and 359999 seconds)"},
        {{"--time-control=300,360000"}, "a number too large (a stage has at most 1000 moves and 359999 seconds)"},
        {{"--time-control=300:40/60"}, "only the last stage can be without a move count"},
        {{"--time-control=40/60:"}, "not a time control"},
        // An empty stage is named as such, not taken for the last one.
        {{"--time-control=40/5400+30:1800+30:"}, "an empty stage after ':'"},
        {{"--time-control=40/60::60"}, "an empty stage after ':'"},
        {{"--time-control=40/60:,300"}, "an empty stage after ':'"},
        {{"--time-control=300,"}, "not a time control"},
        {{"--time-control=300,200,100"}, "--time-control=300,200,100: not a time control"},
        {{"--time-control=300 "}, "not a time control"},
        {{"--time-control=1/1:1/1:1/1:1/1:1/1:1/1:1/1:1/1:1"}, "at most 8 stages"},
        {{"--delay=-1"}, "--delay=-1: not a number of seconds from 0 to 3600"},
        {{"--delay=3601"}, "--delay=3601: not a number of seconds from 0 to 3600"},
        {{"--delay=5s"}, "--delay=5s: not a number of seconds"},
        {{"--bronstein=x"}, "--bronstein=x: not a number of seconds"},
        {{"--delay=5", "--bronstein=5"}, "--delay and --bronstein cannot both be given"},
        {{"--delay=0", "--bronstein=0"}, "--delay and --bronstein cannot both be given"},
        {{"s", "--penalty=second"}, "--penalty=second: the rule is minute"},
        {{"--penalty=minute"}, "--penalty needs Word Game Mode"},
        {{"x", "--penalty=minute", "s"}, "--penalty needs Word Game Mode"},
        {{"--overtime-limit=10"}, "--overtime-limit needs Word Game Mode"},
        {{"s", "--overtime-limit=0"}, "--overtime-limit=0: not a number of minutes from 1 to 546"},
        {{"s", "--overtime-limit=547"}, "not a number of minutes from 1 to 546"},
        {{"s", "--overtime-limit=-5"}, "not a number of minutes"},
        {{"--record"}, "--record needs a value (--record=game.csv)"},
        {{"--record="}, "--record needs a value"},
        {{"--time-controls=300"}, "unknown option --time-controls=300"},
        // The overtimes by periods and the hourglass stand alone.
        {{"--byo-yomi=5"}, "--byo-yomi=5: not PERIODSxSECONDS"},
        {{"--byo-yomi=0x30"}, "not PERIODSxSECONDS"},
        {{"--byo-yomi=5x0"}, "not PERIODSxSECONDS"},
        {{"--byo-yomi=100x30"}, "not PERIODSxSECONDS"},
        {{"--byo-yomi=5x3601"}, "not PERIODSxSECONDS"},
        {{"--byo-yomi=5x30s"}, "not PERIODSxSECONDS"},
        {{"--canadian=10"}, "--canadian=10: not MOVES/SECONDS"},
        {{"--canadian=0/300"}, "not MOVES/SECONDS"},
        {{"--canadian=1001/300"}, "not MOVES/SECONDS"},
        {{"--canadian=10/0"}, "not MOVES/SECONDS"},
        {{"--hourglass=1"}, "--hourglass takes no value"},
        {{"--byo-yomi=5x30", "s"}, "--byo-yomi and Word Game Mode cannot both be given"},
        {{"--canadian=10/300", "s"}, "--canadian and Word Game Mode cannot both be given"},
        {{"--hourglass", "s"}, "--hourglass and Word Game Mode cannot both be given"},
        {{"--time-control=*300", "s"}, "--hourglass and Word Game Mode cannot both be given"},
        {{"--byo-yomi=5x30", "--canadian=10/300"}, "--byo-yomi and --canadian cannot both be given"},
        {{"--byo-yomi=5x30", "--delay=5"}, "--byo-yomi and --delay cannot both be given"},
        {{"--canadian=10/300", "--bronstein=5"}, "--canadian and --bronstein cannot both be given"},
        {{"--hourglass", "--byo-yomi=5x30"}, "--byo-yomi and --hourglass cannot both be given"},
        {{"--byo-yomi=5x30", "--time-control=300+5"},
         "--byo-yomi and a time control's increments or move counts cannot both be given"},
        {{"--canadian=10/300", "--time-control=40/5400:1800"},
         "--canadian and a time control's increments or move counts cannot both be given"},
        {{"--hourglass", "--time-control=300+2"},
         "--hourglass and a time control's increments or move counts cannot both be given"},
        {{"--arbiter=yes"}, "--arbiter takes no value"},
    };
    for (const auto& c : cases) {
        parsed_options result = parse(c.arguments);
        EXPECT_FALSE(result.accepted) << c.message;
        EXPECT_NE(result.message.find(c.message), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << result.message;
    }
    // A record path of 300 characters is over the limit of 255, and the refusal names that limit.
    const std::string long_name = "--record=" + std::string(300, 'x');
    EXPECT_NE(parse({long_name.c_str()}).message.find("at most 255 characters"), std::string::npos);
}

// A long value never hides why it was refused: the echo is cut with an
// ellipsis, the reason stays whole, and the message stays one line.
TEST(timing_options, refusals_keep_the_reason_whole_however_long_or_odd_the_value) {
    // Builds 200 stages, far beyond the 8 allowed, in an argument of 1014 characters that could
    // not be echoed whole in the 160 bytes parse provides for the message.
    std::string stages = "--time-control=1/60";
    for (int i = 1; i < 200; ++i) stages += ":1/60";
    struct {
        // Holds its own text, since several arguments are put together at run time; the pointer
        // passed to parse stays valid while the row exists.
        std::string argument;
        const char* starts;  // the message's beginning
        const char* ends;    // and its end
    } const cases[] = {
        {stages, "--time-control=1/60:1/60:1/60:", "...: at most 8 stages"},
        {"--delay=" + std::string(500, '9'), "--delay=9999", "...: not a number of seconds from 0 to 3600"},
        {"--" + std::string(500, 'x'), "unknown option --xxxx", "... (kalvendrome --help lists them)"},
        {"--time-control=30\n0",
         "--time-control=30?0: ", "not a time control (e.g. 300+3, 40/5400+30:1800+30, 900,600)"},
        {"--bogus\x1b[2J", "unknown option --bogus?[2J (", "lists them)"},
    };
    for (const auto& c : cases) {
        // Control characters must not reach the message as they are: the line break in "30\n0" and
        // the escape character in the last row each come back as a question mark.
        const std::string message = parse({c.argument.c_str()}).message;
        EXPECT_TRUE(message.starts_with(c.starts)) << message;
        EXPECT_TRUE(message.ends_with(c.ends)) << message;
        // Tighter than the buffer, which has room for 159 characters and the terminator, so the
        // echo has to be cut before the buffer itself would force it.
        EXPECT_LE(message.size(), 140u) << message;
    }
}

// The head and the tail are kept whole in a buffer that has room for
// little more than them; the echo takes what is left.
TEST(timing_options, a_refusal_fits_its_buffer) {
    // Room for 23 characters and the terminating zero. The head "--x=" takes 4 and the tail ":
    // why" takes 5, which leaves 14 for the echoed value.
    char message[24];
    // Fifteen characters do not fit in those 14, so the ellipsis takes 3 of them and the first 11
    // characters of the value remain: 4 + 11 + 3 + 5 = 23.
    EXPECT_FALSE(refuse_echoing(message, sizeof message, "--x=", "123456789012345", ": why"));
    EXPECT_STREQ(message, "--x=12345678901...: why");
    // Fourteen characters fit exactly, so the value is echoed whole and no ellipsis is spent on
    // it.
    EXPECT_FALSE(refuse_echoing(message, sizeof message, "--x=", "12345678901234", ": why"));
    EXPECT_STREQ(message, "--x=12345678901234: why");
    // A size of 13 holds 12 characters, leaving 3 between head and tail. The four-character value
    // does not fit, and the ellipsis uses all the room, so nothing of the value is shown.
    EXPECT_FALSE(refuse_echoing(message, 13, "--x=", "1234", ": why"));
    EXPECT_STREQ(message, "--x=...: why");
    // A size of 6 holds 5 characters, too few even for head and tail. The echo and its ellipsis
    // are dropped, the head stays whole, and the tail is cut to its first character, still with a
    // terminating zero.
    EXPECT_FALSE(refuse_echoing(message, 6, "--x=", "1234", ": why"));
    EXPECT_STREQ(message, "--x=:");
}

}  // namespace
