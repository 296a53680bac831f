/*
 * Checks the script language of the simulator and the reading of seconds it shares with the
 * command line's number rules. Good scripts are parsed and flattened by describe into one string,
 * so a single comparison covers the events, their order and times, the end and the stalls. Bad
 * scripts must be refused with a message that quotes the offending token. A last table covers
 * parse_seconds_as_ms by itself, with its rounding and its upper bound.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/sim/script.h"

namespace {

// "MS:CODE" per key, "MS:shot NAME" per shot, then "end=MS".
std::string describe(const parsed_script& script) {
    std::string out;
    for (const script_event& event : script.events) {
        out += std::to_string(event.time_ms) + ":";
        out += event.kind == script_event_kind::key ? std::to_string(event.code) : "shot " + event.shot_name;
        out += " ";
    }
    out += "end=" + std::to_string(script.end_ms);
    // Stalls are kept apart from the events, so they are written after the end and a script
    // without any gives the short form.
    for (const script_stall& stall : script.stalls)
        out += " stall " + std::to_string(stall.start_ms) + "-" + std::to_string(stall.end_ms);
    return out;
}

struct good_case {
    const char* text;
    const char* events;
};

TEST(script_parser, reads_keys_times_and_shots) {
    // Times add up from token to token: "@1.5 65 +0.25 shot:a.png +2" puts the key at 1500, the
    // shot at 1750 and the next key at 3750. A stall moves the clock as well: after @1, stall:2.5
    // puts Space at 3500, stall:0 leaves no entry, and stall:1 brings the end to 4500. Keys such
    // as Up give two codes, 0 and then 72.
    const good_case cases[] = {
        {"", "end=0"},
        {"  # nothing but a comment\n\t", "end=0"},
        {"\"ab\" Enter Esc Space Backspace Tab", "0:97 0:98 0:13 0:27 0:32 0:8 0:9 end=0"},
        {R"("\r\e\t\\\"\x41\x7f\xFF")", "0:13 0:27 0:9 0:92 0:34 0:65 0:127 0:255 end=0"},
        {"\"a b#c\" \"\"", "0:97 0:32 0:98 0:35 0:99 end=0"},
        {"\"\xC3\xA9\xE2\x95\x94\"", "0:130 0:201 end=0"},  // é and a box corner, typed as UTF-8
        {"Up Down Left Right Home End PgUp PgDn Ins Del",
         "0:0 0:72 0:0 0:80 0:0 0:75 0:0 0:77 0:0 0:71 0:0 0:79 0:0 0:73 0:0 0:81 0:0 0:82 0:0 0:83 end=0"},
        {"F1 F10 F11 F12", "0:0 0:59 0:0 0:68 0:0 0:133 0:0 0:134 end=0"},
        {"0 7 007 255", "0:0 0:7 0:7 0:255 end=0"},
        {"@1.5 65 +0.25 shot:a.png +2 \"x\" # tail", "1500:65 1750:shot a.png 3750:120 end=3750"},
        {"@2 @2 Esc @2.000", "2000:27 end=2000"},
        {"+0.0005 Space +.0004 Space", "1:32 1:32 end=1"},
        {"+1.9996 Space", "2000:32 end=2000"},
        {"@1 Enter#comment\r\n+1 shot:b.txt", "1000:13 2000:shot b.txt end=2000"},
        {"+3", "end=3000"},
        {"@1 stall:2.5 Space stall:0 stall:1", "3500:32 end=4500 stall 1000-3500 stall 3500-4500"},
        {"shot:first.txt +1 shot:x.png shot:y.png", "0:shot first.txt 1000:shot x.png 1000:shot y.png end=1000"},
    };
    for (const good_case& c : cases) {
        parsed_script script;
        std::string error;
        ASSERT_TRUE(parse_script(c.text, script, error)) << c.text << ": " << error;
        EXPECT_EQ(describe(script), c.events) << c.text;
    }
}

struct bad_case {
    const char* text;
    const char* named;  // what the message must quote
};

TEST(script_parser, refuses_malformed_scripts_naming_the_token) {
    // Repeating a time is allowed, going back is not. An unclosed string ends at the line break,
    // so only its first line is quoted. A control character is shown escaped in the message, as
    // \x01. In the last row the time itself is within max_script_ms, but the stall would end one
    // second past it.
    const bad_case cases[] = {
        {"Enter foo", "'foo'"},
        {"enter", "'enter'"},
        {"F13", "'F13'"},
        {"-5", "'-5'"},
        {"@2 @1", "'@1'"},
        {"+2 @1.999", "'@1.999'"},
        {"+-1", "'+-1'"},
        {"+", "'+'"},
        {"@", "'@'"},
        {"@1.2.3", "'@1.2.3'"},
        {"@1e3", "'@1e3'"},
        {"@99999999999999", "'@99999999999999'"},
        {"256", "'256'"},
        {"12a", "'12a'"},
        {"\"abc", "'\"abc'"},
        {"\"abc\nEnter\"", "'\"abc'"},
        {R"("a\qb")", R"('"a\qb"')"},
        {R"("\x4")", R"('"\x4"')"},
        {R"("\")", R"('"\"')"},
        {"\"ab\"cd", "'\"ab\"cd'"},
        {"\"\xE2\x98\x83\"", "'\"\xE2\x98\x83\"'"},  // a snowman: not in code page 437
        {"\"\xC3(\"", "'\"\xC3(\"'"},                // not UTF-8
        {"shot:a.gif", "'shot:a.gif'"},
        {"shot:.png", "'shot:.png'"},
        {"shot:", "'shot:'"},
        {"shot:dir/a.png", "'shot:dir/a.png'"},
        {"a\x01", "'a\\x01'"},
        {"stall:", "'stall:'"},
        {"stall:-1", "'stall:-1'"},
        {"@9999999999 stall:2", "'stall:2'"},
    };
    for (const bad_case& c : cases) {
        parsed_script script;
        std::string error;
        EXPECT_FALSE(parse_script(c.text, script, error)) << c.text;
        EXPECT_TRUE(error.starts_with("malformed script: ")) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << "message " << error << " should name " << c.named;
    }
    // The table asks only for the token; this also asks that the message give the reason.
    std::string error;
    parsed_script script;
    parse_script("@2 @1", script, error);
    EXPECT_NE(error.find("backwards"), std::string::npos) << error;
}

TEST(seconds_option_values, round_to_the_nearest_millisecond) {
    struct number_case {
        const char* text;
        bool negative_allowed;
        bool valid;
        int64_t ms;
    };
    // Halves round up: 0.0015 s is 1.5 ms and gives 2, while 0.00149 s gives 1. The limit itself
    // is accepted, and one millisecond more is refused. In rows that are not valid the ms column
    // is a filler that is not compared.
    const number_case cases[] = {
        {"0", false, true, 0},
        {"2", false, true, 2000},
        {"1.5", false, true, 1500},
        {".25", false, true, 250},
        {"3.", false, true, 3000},
        {"0.0015", false, true, 2},
        {"0.00149", false, true, 1},
        {"360000", false, true, 360000000},
        {"-3.25", true, true, -3250},
        {"-3.25", false, false, 0},
        {"", false, false, 0},
        {".", false, false, 0},
        {"-", true, false, 0},
        {"1,5", false, false, 0},
        {" 1", false, false, 0},
        {"+1", false, false, 0},
        {"10000000000", false, true, max_script_ms},
        {"10000000000.001", false, false, 0},
    };
    for (const number_case& c : cases) {
        // No valid row expects -1, so a parser that reports success without setting the result is
        // caught.
        int64_t ms = -1;
        EXPECT_EQ(parse_seconds_as_ms(c.text, c.negative_allowed, ms), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(ms, c.ms) << c.text;
        }
    }
}

}  // namespace
