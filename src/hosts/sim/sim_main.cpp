// kalvendrome-sim: the clock on a simulated PC, driven by a key script.
#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/sim/command_line.h"
#include "hosts/sim/simulation.h"

#ifndef KALVENDROME_VERSION
#define KALVENDROME_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    // A reader that goes away (| head) costs the output, never the run: the
    // log, sound and shots are still written.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    command_line command = parse_command_line(arguments);
    if (command.action == command_action::help) {
        std::fputs(sim_usage_text, stdout);
        return 0;
    }
    if (command.action == command_action::version) {
        std::puts("kalvendrome-sim " KALVENDROME_VERSION);
        return 0;
    }
    if (command.action == command_action::refuse) {
        std::fprintf(stderr, "kalvendrome-sim: %s\n", command.error.c_str());
        return sim_exit_malformed;
    }
    // A long run keeps no log in memory: it goes to its file as it comes.
    command.options.keep_log = false;
    sim_result result = run_simulation(command.options, command.program);
    std::istringstream errors(result.error);
    for (std::string line; std::getline(errors, line);) std::fprintf(stderr, "kalvendrome-sim: %s\n", line.c_str());
    std::fflush(stdout);
    return result.exit_code;
}
