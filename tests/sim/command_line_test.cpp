/*
 * Checks how an argument list becomes a command_line: the action it asks for, the options it fills
 * in and the error it gives on refusal. The tests call parse_command_line directly, so no
 * simulation is started. Accepted lists are checked through command.options, after an ASSERT that
 * the action is run; refused ones sit in a table beside the text their message must contain.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "hosts/sim/command_line.h"

namespace {

TEST(sim_command_line, no_options_run_an_empty_script_with_the_defaults) {
    command_line command = parse_command_line({});
    ASSERT_EQ(command.action, command_action::run);
    EXPECT_EQ(command.options.script, "");
    EXPECT_EQ(command.options.limit_ms, 360000LL * 1000);
    EXPECT_EQ(command.options.shots_dir, ".");
    EXPECT_EQ(command.options.clock_origin_seconds * 1000 + command.options.clock_origin_ms, 0);
    EXPECT_TRUE(command.options.program_arguments.empty());
    EXPECT_EQ(parse_command_line({"--keys", "x", "--help"}).action, command_action::help);
}

TEST(sim_command_line, takes_the_last_of_repeated_options_and_the_program_arguments) {
    // "--keys Esc" and "--keys=Enter" set the same option, so the later one wins whatever its
    // form. The first "--" ends the options; the second is passed on to the program, as is the
    // "--keys" after it.
    command_line command = parse_command_line({"--keys", "Esc", "--keys=Enter", "--limit", "1.5", "--limit", "2.0005",
                                               "--clock-origin", "-3.25", "--shots", "pictures", "--log=run.log",
                                               "--wav", "a.wav", "--", "s", "--", "--keys"});
    ASSERT_EQ(command.action, command_action::run) << command.error;
    const sim_options& options = command.options;
    EXPECT_EQ(options.script, "Enter");
    // 2.0005 s is 2000.5 ms, and the half rounds up.
    EXPECT_EQ(options.limit_ms, 2001);
    // Comparing the sum leaves open how a negative origin is split between the two fields.
    EXPECT_EQ(options.clock_origin_seconds * 1000 + options.clock_origin_ms, -3250);
    EXPECT_EQ(options.shots_dir, "pictures");
    EXPECT_EQ(options.log_path, "run.log");
    EXPECT_EQ(options.wav_path, "a.wav");
    EXPECT_EQ(options.program_arguments, (std::vector<std::string>{"s", "--", "--keys"}));
}

TEST(sim_command_line, reads_a_script_file) {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kalvendrome_sim_script_test_" + std::to_string(getpid()) + ".txt");
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the parser opens it.
    std::ofstream(path) << "\"12\" Enter # white's hours\n";
    command_line command = parse_command_line({"--script", path.string()});
    // Removed ahead of the ASSERT, which would leave the test early and the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(command.action, command_action::run) << command.error;
    EXPECT_EQ(command.options.script, "\"12\" Enter # white's hours\n");
}

TEST(sim_command_line, refuses_malformed_options_naming_them) {
    struct bad_case {
        std::vector<std::string> arguments;
        const char* named;
    };
    // --keys and --script exclude each other, and the later one is blamed in either order.
    const bad_case cases[] = {
        {{"--bogus"}, "'--bogus'"},
        {{"--bogus=1"}, "'--bogus'"},
        {{"s"}, "'s'"},
        {{"--keys"}, "'--keys'"},
        {{"--keys", "a", "--limit"}, "'--limit'"},
        {{"--limit", "abc"}, "'abc'"},
        {{"--limit", "-1"}, "'-1'"},
        {{"--limit", "1e3"}, "'1e3'"},
        {{"--clock-origin", "1x"}, "'1x'"},
        {{"--clock-origin", ""}, "''"},
        {{"--keys", "a", "--script", "f"}, "'--script'"},
        {{"--script", "f", "--keys", "a"}, "'--keys'"},
        {{"--script", "/nonexistent/kalvendrome/script"}, "'/nonexistent/kalvendrome/script'"},
        {{"--shots="}, "'--shots'"},
        {{"--", "s", "--bogus"}, "--bogus"},
    };
    for (const bad_case& c : cases) {
        command_line command = parse_command_line(c.arguments);
        EXPECT_EQ(command.action, command_action::refuse) << c.arguments[0];
        EXPECT_NE(command.error.find(c.named), std::string::npos)
            << "message " << command.error << " should name " << c.named;
    }
}

}  // namespace
