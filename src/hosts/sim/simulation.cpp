#include "hosts/sim/simulation.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/entry.h"
#include "game/program_options.h"
#include "hosts/sim/script.h"
#include "hosts/sim/sim_host.h"
#include "platform/front_ends/host.h"
#include "platform/program/services.h"

sim_result run_simulation(const sim_options& options) {
    sim_result result;
    parsed_script script;
    if (!parse_script(options.script, script, result.error)) {
        result.exit_code = sim_exit_malformed;
        return result;
    }

    sim_host simulated_pc(std::move(script), options, result);
    if (!simulated_pc.open_outputs(result.error)) {
        result.exit_code = sim_exit_cannot_create;
        return result;
    }

    // The program's command line as its front door reads it: a bad one is
    // refused (the simulator's own command line has already checked it),
    // and a record file that cannot be written stops the run unstarted.
    std::vector<const char*> program_argv = {"kalvendrome"};
    for (const std::string& argument : options.program_arguments) program_argv.push_back(argument.c_str());
    program_options program;
    char message[320];
    if (!parse_program_options(static_cast<int>(program_argv.size()), program_argv.data(), program, message,
                               sizeof message)) {
        result.error = std::string("the program's ") + message;
        result.exit_code = sim_exit_malformed;
        return result;
    }
    if (program.timing.record_path[0] != '\0' &&
        !record_file_can_be_written(program.timing.record_path, message, sizeof message)) {
        result.error = message;
        result.exit_code = sim_exit_cannot_create;
        return result;
    }

    reset_platform();
    reset_game_globals();
    install_host(&simulated_pc);
    simulated_pc.start();

    std::vector<std::string> arguments = {"kalvendrome"};
    arguments.insert(arguments.end(), options.program_arguments.begin(), options.program_arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    try {
        program_main(static_cast<int>(arguments.size()), argv.data());
    } catch (const simulation_ended& ended) {
        result.exit_code = ended.exit_code;
    }
    install_host(nullptr);
    if (simulated_pc.write_failed()) result.exit_code = sim_exit_cannot_create;

    result.shots_not_taken = simulated_pc.shots_not_taken();
    for (const std::string& name : result.shots_not_taken)
        std::fprintf(stderr, "kalvendrome-sim: warning: the program ended before the shot '%s'\n", name.c_str());
    return result;
}
