/*
 * Runs whole simulations and checks what they leave behind: exit code, log, screen shots, sound
 * and standard output. The first tests call run_simulation inside the test process and look at its
 * sim_result and files. The later ones start the built executable through run_simulator, which
 * redirects its streams, and check its exit codes and messages. The fixture gives each test an
 * empty folder for its files, and word_game_script is the game most of them play, ending at 70000
 * ms with exit code 2.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/sim/simulation.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with "" does not prove
// that the file exists.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A final line break adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A folder of its own for each test's files (and each process: test runs
// of other builds may share the temporary folder).
class simulation_test : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("kalvendrome_sim_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                   "_" + std::to_string(getpid()));
        // A process number can come round again, so anything left by an earlier run is cleared
        // first.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// Word Game Mode, one minute each: White runs out at 62 s, Esc at 70 s.
constexpr const char* word_game_script =
    "@0.5 Space @1 \"0\" Enter \"1\" Enter \"0\" Enter \"1\" Enter \"n\" \"n\" @2 Space "
    "@69 shot:play.png @70 Esc shot:report.txt";

TEST_F(simulation_test, a_run_writes_its_log_shots_and_sound_in_step) {
    sim_options options;
    options.script = word_game_script;
    options.program_arguments = {"s"};
    options.log_path = (folder_ / "run.log").string();
    options.wav_path = (folder_ / "run.wav").string();
    options.shots_dir = (folder_ / "shots").string();  // made when missing
    // The output is still collected in result.stdout_text, which is read below.
    options.echo_stdout = false;
    sim_result result = run_simulation(options);

    ASSERT_EQ(result.exit_code, 2) << result.error;
    EXPECT_EQ(result.end_ms, 70000);
    EXPECT_EQ(read_file(options.log_path), result.log);
    std::vector<std::string> log = lines_of(result.log);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "0 graphics 3");
    EXPECT_EQ(log.back(), "70000 exit 2");
    EXPECT_TRUE(result.shots_not_taken.empty());

    // The report stands on the text screen as well as on standard output.
    std::string report = read_file(folder_ / "shots" / "report.txt");
    EXPECT_EQ(lines_of(report).size(), 25u);
    // The report starts with blank lines, which are skipped. Looking for the line together with
    // its line break checks that nothing, not even padding, follows it in the shot.
    std::string first_report_line = lines_of(result.stdout_text.substr(result.stdout_text.find_first_not_of('\n')))[0];
    EXPECT_NE(report.find(first_report_line + "\n"), std::string::npos) << report;

    // The play screen: 640x480 with palette entry 0 showing the white background.
    std::string png = read_file(folder_ / "shots" / "play.png");
    // A PNG starts with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes in all. The next
    // chunk has 8 bytes of length and type before its data, here the palette, whose 16 entries of
    // 3 bytes make 48.
    ASSERT_GT(png.size(), 33u + 8 + 48);
    // Width and height are big-endian: 0x0280 is 640 and 0x01e0 is 480. The explicit length 8 is
    // needed because the literal contains zero bytes.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
    EXPECT_EQ(png.substr(33 + 8, 3), "\xFF\xFF\xFF");

    // The sound: non-silent exactly between each "tone" line and the next "quiet".
    std::string wav = read_file(options.wav_path);
    // A 44-byte header, then two bytes for each of 70 * 44100 = 3087000 samples.
    ASSERT_EQ(wav.size(), 44u + 2 * 3087000);  // 70 s at 44.1 kHz
    std::vector<bool> sounding(3087000, false);
    int tones = 0;
    int64_t tone_start = -1;
    for (const std::string& line : log) {
        // stoll stops at the first space, so it takes just the time at the head of the line.
        int64_t ms = std::stoll(line);
        if (line.find(" tone ") != std::string::npos) {
            // One millisecond is 44.1 samples. Multiplying first keeps the sum in integers, and
            // the division cuts down: 5 ms is sample 220. The end of the tone below must be
            // computed the same way.
            tone_start = ms * 441 / 10;
            ++tones;
        } else if (line.ends_with(" quiet")) {
            // Fails on a "quiet" with no tone before it; the reset to -1 below makes a second
            // "quiet" in a row fail too.
            ASSERT_GE(tone_start, 0) << line;
            for (int64_t s = tone_start; s < ms * 441 / 10; ++s) sounding[static_cast<size_t>(s)] = true;
            tone_start = -1;
        }
    }
    EXPECT_GT(tones, 2);
    // The size stands for "none found". Stopping at the first mismatch reports one sample number
    // instead of up to three million failures.
    size_t first_wrong = sounding.size();
    for (size_t s = 0; s < sounding.size() && first_wrong == sounding.size(); ++s) {
        bool silent = wav[44 + 2 * s] == 0 && wav[45 + 2 * s] == 0;
        // Equal means wrong: silent where a tone is due, or sounding where none is. So within a
        // tone not one sample may be exactly zero.
        if (silent == sounding[s]) first_wrong = s;
    }
    EXPECT_EQ(first_wrong, sounding.size()) << "the first sample out of step with the log";
}

TEST_F(simulation_test, runs_in_one_process_repeat_exactly) {
    // Folds the exit code, log, output and, for each shot, the screen version and the number of
    // queued keys into one string, so that any difference between two runs shows.
    auto run = [](const char* script, std::vector<std::string> arguments) {
        sim_options options;
        options.script = script;
        options.program_arguments = std::move(arguments);
        options.echo_stdout = false;
        std::string texts;
        options.on_shot = [&texts](const std::string& name, const pc_model& model) {
            texts += name + std::to_string(model.screen_version) + std::to_string(model.keys.count);
        };
        sim_result result = run_simulation(options);
        return std::to_string(result.exit_code) + "\n" + result.log + result.stdout_text + texts;
    };
    std::string first = run(word_game_script, {"s"});
    // A different game is played between the two equal runs, so state it left behind in the
    // process would change the second one. The EXPECT_NE shows that the strings do tell games
    // apart.
    std::string other = run("@1 \"1\" Enter Enter Enter Enter \"y\" \"y\" \"1\" Enter Space +5 \"p\" +3 Up +1 Esc", {});
    EXPECT_NE(first, other);
    EXPECT_EQ(run(word_game_script, {"s"}), first);
}

TEST_F(simulation_test, a_malformed_script_runs_nothing) {
    sim_options options;
    // Valid tokens come before the bad one, so an empty log shows that the script is checked whole
    // before any of it is played.
    options.script = "Space \"0\" Enter foo";
    options.log_path = (folder_ / "run.log").string();
    options.echo_stdout = false;
    sim_result result = run_simulation(options);
    EXPECT_EQ(result.exit_code, sim_exit_malformed);
    EXPECT_NE(result.error.find("'foo'"), std::string::npos) << result.error;
    EXPECT_EQ(result.log, "");
    EXPECT_EQ(result.stdout_text, "");
    EXPECT_FALSE(fs::exists(options.log_path));
}

TEST_F(simulation_test, the_limit_ends_a_run_with_124) {
    sim_options options;
    // The limit falls exactly on the first shot, which must still be taken; the second, a second
    // later, must be reported as not taken.
    options.script = "@5 shot:at_limit.txt @6 shot:late.txt @100";  // the title waits for a key till 100 s
    options.limit_ms = 5000;
    options.shots_dir = folder_.string();
    options.echo_stdout = false;
    sim_result result = run_simulation(options);
    EXPECT_EQ(result.exit_code, sim_exit_limit);
    EXPECT_EQ(result.end_ms, 5000);
    // The leading line break ties the match to a whole line, so a time such as 15000 would not
    // pass.
    EXPECT_TRUE(result.log.ends_with("\n5000 exit 124\n")) << result.log;
    EXPECT_TRUE(fs::exists(folder_ / "at_limit.txt"));
    EXPECT_EQ(result.shots_not_taken, std::vector<std::string>{"late.txt"});
}

// The executable itself: its exit code, standard output and refusals.
fs::path simulator_path() {
#ifdef KALVENDROME_SIM_PATH
    // A path set at compile time takes precedence; otherwise it is derived from the running test
    // binary, so the current directory does not matter.
    return KALVENDROME_SIM_PATH;
#else
    // The build's layout: tests/sim_tests beside src/hosts/sim/kalvendrome-sim.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "hosts" / "sim" / "kalvendrome-sim";
#endif
}

// A simulator that is not there skips the tests of the executable when
// they are run by hand; under make test, which has built it, it fails
// them (KALVENDROME_TESTS_SET_UP=1).
bool missing_simulator_skips() {
    const char* set_up = std::getenv("KALVENDROME_TESTS_SET_UP");
    return set_up == nullptr || std::string(set_up) != "1";
}

// Runs the executable with no input, standard error into err and standard
// output into out, or into a pipe nobody reads when out is empty. Gives
// the exit code, or minus the signal that ended it.
int run_simulator(const std::vector<std::string>& arguments, const fs::path& out, const fs::path& err) {
    std::string program = simulator_path().string();
    std::vector<char*> argv = {program.data()};
    // execv wants writable char pointers, so the arguments are copied. The pointers in argv lead
    // into program and copies, which must stay unchanged until the child has called execv.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int unread[2];
    if (pipe(unread) != 0) return -1;
    // Closed before the fork, so neither process holds a reading end and a write to the pipe fails
    // at once instead of filling it.
    close(unread[0]);
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        int output = out.empty() ? unread[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int input = open("/dev/null", O_RDONLY);
        // _exit leaves without running the exit handlers or flushing the buffers the child copied
        // from the test process. 126 marks a failed setup and 127, below, a program that could not
        // be started.
        if (output < 0 || errors < 0 || input < 0) _exit(126);
        dup2(input, 0);
        dup2(output, 1);
        dup2(errors, 2);
        // Returns only on failure.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(unread[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    // A child killed by SIGPIPE, signal 13, would give -13, which cannot be mistaken for an exit
    // code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST_F(simulation_test, the_executable_passes_on_the_exit_code_and_output) {
    // The ASSERT fails the test where the executable was bound to be built; elsewhere it passes
    // and the skip follows.
    if (!fs::exists(simulator_path())) {
        ASSERT_TRUE(missing_simulator_skips()) << "kalvendrome-sim not built at " << simulator_path();
        GTEST_SKIP() << "kalvendrome-sim not built at " << simulator_path();
    }
    fs::path out = folder_ / "out.txt";
    fs::path err = folder_ / "err.txt";

    EXPECT_EQ(run_simulator({"--keys", word_game_script, "--shots", folder_.string(), "--", "s"}, out, err), 2);
    std::string report = read_file(out);
    EXPECT_TRUE(report.starts_with(std::string(12, '\n'))) << report;
    EXPECT_NE(report.find("Penalty points for Black"), std::string::npos) << report;

    // Both files are truncated at each start, so what is read back belongs to the latest run. That
    // is why out is empty after the refusals although the first run filled it.
    EXPECT_EQ(run_simulator({"--keys", "Enter F13"}, out, err), 64);
    EXPECT_NE(read_file(err).find("'F13'"), std::string::npos) << read_file(err);
    EXPECT_EQ(run_simulator({"--limit", "soon"}, out, err), 64);
    EXPECT_NE(read_file(err).find("'soon'"), std::string::npos) << read_file(err);
    EXPECT_EQ(read_file(out), "");
    // The limit of 3.5 s comes before the script's end at 10 s, so the run ends with the limit's
    // code.
    EXPECT_EQ(run_simulator({"--limit", "3.5", "--keys", "+10"}, out, err), 124);
}

// Files it cannot read or write, and output nobody reads: each refused or
// reported with its exit code, and whatever can be written still is.
TEST_F(simulation_test, the_executable_says_what_it_cannot_read_or_write) {
    if (!fs::exists(simulator_path())) {
        ASSERT_TRUE(missing_simulator_skips()) << "kalvendrome-sim not built at " << simulator_path();
        GTEST_SKIP() << "kalvendrome-sim not built at " << simulator_path();
    }
    const std::string shots = folder_.string();
    const std::string log = (folder_ / "run.log").string();
    const std::string wav = (folder_ / "run.wav").string();
    struct fault_case {
        const char* name;
        std::vector<std::string> arguments;  // the run's own, after --keys and --shots
        bool stdout_read;
        int exit_code;
        std::string message;  // on standard error
        bool ran;             // the shot and the other files were written
    };
    // /dev/full can be opened, but writing to it fails for lack of space, so the fault appears
    // only when the file is written. With no reader the run must survive the broken pipe and still
    // exit with 2, silently. The script folder is refused before anything runs, so no shot is
    // made.
    const fault_case cases[] = {
        {"no reader", {"--log", log, "--wav", wav}, false, 2, "", true},
        {"script folder",
         {"--script", shots},
         true,
         64,
         "cannot read the script file '" + shots + "': Is a directory",
         false},
        {"full log",
         {"--log", "/dev/full", "--wav", wav},
         true,
         73,
         "cannot write the log '/dev/full': No space left on device",
         true},
        {"full sound", {"--log", log, "--wav", "/dev/full"}, true, 73, "cannot write the sound file '/dev/full'", true},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from the case before would otherwise satisfy the checks below.
        fs::remove(log);
        fs::remove(wav);
        fs::remove(folder_ / "report.txt");
        std::vector<std::string> arguments = {"--shots", shots};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // --keys is left out beside --script, as the two may not be combined. The program's own
        // "s" must come last, behind "--".
        if (c.arguments[0] != "--script") arguments.insert(arguments.begin(), {"--keys", word_game_script});
        arguments.insert(arguments.end(), {"--", "s"});
        fs::path out = c.stdout_read ? folder_ / "out.txt" : fs::path();
        fs::path err = folder_ / "err.txt";
        EXPECT_EQ(run_simulator(arguments, out, err), c.exit_code);
        // The whole of standard error is compared, so an extra message fails too.
        EXPECT_EQ(read_file(err), c.message.empty() ? "" : "kalvendrome-sim: " + c.message + "\n");
        EXPECT_EQ(fs::exists(folder_ / "report.txt"), c.ran);
        auto given = [&c](const std::string& path) {
            return std::find(c.arguments.begin(), c.arguments.end(), path) != c.arguments.end();
        };
        if (given(log)) {
            EXPECT_TRUE(read_file(log).ends_with("70000 exit 2\n"));
        }
        if (given(wav)) {
            // file_size throws when the file is missing; counting that as 0 makes it an ordinary
            // failed comparison.
            EXPECT_EQ(fs::exists(wav) ? fs::file_size(wav) : 0, 44u + 2 * 3087000);
        }
    }
}

}  // namespace
