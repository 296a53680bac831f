/*
 * Runs the program once on a simulated PC and gathers the outcome in one sim_result. A malformed
 * script or an output that cannot be opened returns before the program starts. Otherwise the host
 * is installed just for the run, and an exception brings back the exit code.
 */
#include "hosts/sim/simulation.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/entry.h"
#include "hosts/sim/script.h"
#include "hosts/sim/sim_host.h"
#include "platform/host.h"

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

    reset_platform();
    reset_game_globals();
    install_host(&simulated_pc);
    simulated_pc.start();

    std::vector<std::string> arguments = {"kalvendrome"};
    arguments.insert(arguments.end(), options.program_arguments.begin(), options.program_arguments.end());
    std::vector<char*> argv;
    // These pointers lead into arguments, which must stay unchanged while the program runs.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    try {
        program_main(static_cast<int>(arguments.size()), argv.data());
    } catch (const simulation_ended& ended) {
        result.exit_code = ended.exit_code;
    }
    install_host(nullptr);
    // A failed output file overrides the program's own exit code.
    if (simulated_pc.write_failed()) result.exit_code = sim_exit_cannot_create;

    result.shots_not_taken = simulated_pc.shots_not_taken();
    for (const std::string& name : result.shots_not_taken)
        std::fprintf(stderr, "kalvendrome-sim: warning: the program ended before the shot '%s'\n", name.c_str());
    return result;
}
