/*
 * Reads command lines as the program would and checks the outcome: the mode, the exit code and the
 * message. A small helper turns a list of strings into argc and argv, and the result goes either
 * straight to the checks or first through check_record, which may turn a command that would run
 * into a refusal. Reading therefore comes before the check of the record.
 */
#include "hosts/front_door.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

program_command_line read(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"kalvendrome"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return read_program_command_line(static_cast<int>(argv.size()), argv.data());
}

// A bad option is refused whatever else is asked; --help answers before
// --version.
TEST(front_door, tells_what_the_command_line_asks) {
    struct {
        std::vector<std::string> arguments;
        command_line_mode mode;
        const char* message;
    } const cases[] = {
        {{}, command_line_mode::run, ""},
        {{"--", "--help"}, command_line_mode::run, ""},
        {{"--version", "s", "--help"}, command_line_mode::help, ""},
        {{"s", "--version"}, command_line_mode::version, ""},
        {{"--help", "--bogus"}, command_line_mode::refused, "unknown option --bogus (kalvendrome --help lists them)"},
        {{"--version=2", "--help"}, command_line_mode::refused, "--version takes no value"},
    };
    for (const auto& c : cases) {
        const program_command_line command = read(c.arguments);
        EXPECT_EQ(command.mode, c.mode) << c.message;
        // Help and version end with 0 like a normal run; a refusal alone has its own code.
        EXPECT_EQ(command.exit_code, c.mode == command_line_mode::refused ? exit_bad_command_line : 0);
        EXPECT_STREQ(command.message, c.message);
    }
    // Asking for help does not stop the reading: the "s" after it is still taken.
    EXPECT_EQ(read({"--help", "s"}).options.word_game, 1);
}

// Where files are, the record must be writable before anything starts (the
// check leaves no file behind); a browser has none; a refusal already made
// is the one told.
TEST(front_door, checks_the_record_where_the_program_runs) {
    // The process number keeps test programs running at the same time from sharing a file.
    const fs::path kept = fs::temp_directory_path() / ("kalvendrome_front_door_" + std::to_string(getpid()) + ".csv");
    const std::string missing = "/nonexistent/kalvendrome/game.csv";
    struct {
        std::vector<std::string> arguments;
        record_place place;
        int exit_code;  // 0: it runs
        std::string message;
    } const cases[] = {
        {{"--record=" + kept.string()}, record_place::files, 0, ""},
        {{"--record=" + missing},
         record_place::files,
         exit_cannot_create,
         "cannot write the record file '" + missing + "': No such file or directory"},
        {{"--record=game.csv"},
         record_place::no_files,
         exit_bad_command_line,
         "--record cannot write a file in a browser"},
        {{}, record_place::no_files, 0, ""},
        {{"--record=" + missing, "--bogus"},
         record_place::files,
         exit_bad_command_line,
         "unknown option --bogus (kalvendrome --help lists them)"},
    };
    for (const auto& c : cases) {
        program_command_line command = read(c.arguments);
        // Changes the command in place, so each row reads its own afresh.
        check_record(command, c.place);
        EXPECT_EQ(command.mode, c.exit_code == 0 ? command_line_mode::run : command_line_mode::refused) << c.message;
        EXPECT_EQ(command.exit_code, c.exit_code) << c.message;
        EXPECT_EQ(command.message, c.message);
    }
    // The writable row named this path, so a file here would be one the check left. The removal
    // below clears it for later runs.
    EXPECT_FALSE(fs::exists(kept));
    fs::remove(kept);
}

}  // namespace
