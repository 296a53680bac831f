/*
 * Runs the program once against a simulated PC and gathers the outcome in one sim_result. The
 * script, the output files, the command line and the hall board are checked in turn, and a failure
 * returns early with its error and exit code. Only then is the host installed and the program
 * entered. The host ends a run by throwing simulation_ended, which unwinds the program back to
 * here with its exit code.
 */
#include "hosts/sim/simulation.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/entry.h"
#include "hosts/hall/hall_board.h"
#include "hosts/sim/script.h"
#include "hosts/sim/sim_host.h"
#include "platform/front_ends/host.h"
#include "platform/front_ends/record_check.h"

program_command_line read_program_arguments(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"kalvendrome"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    program_command_line program = read_program_command_line(static_cast<int>(argv.size()), argv.data());
    if (program.mode == command_line_mode::refused) {
        // Built in a string of its own, because snprintf must not read from the buffer it writes;
        // a message too long for that buffer is cut.
        const std::string message = std::string("the program's ") + program.message;
        std::snprintf(program.message, sizeof program.message, "%s", message.c_str());
    }
    return program;
}

sim_result run_simulation(const sim_options& options) {
    return run_simulation(options, read_program_arguments(options.program_arguments));
}

sim_result run_simulation(const sim_options& options, const program_command_line& program) {
    sim_result result;
    parsed_script script;
    if (!parse_script(options.script, script, result.error)) {
        result.exit_code = sim_exit_malformed;
        return result;
    }

    // The host keeps references to options and result, so both must outlive it.
    sim_host simulated_pc(std::move(script), options, result);
    if (!simulated_pc.open_outputs(result.error)) {
        result.exit_code = sim_exit_cannot_create;
        return result;
    }

    // A bad command line is refused (the simulator's own command line has
    // already refused it), and a record file that cannot be written stops
    // the run unstarted. After the reset: the check may keep a FIFO open
    // for the game.
    reset_platform();
    program_command_line command = program;
    check_record(command, record_place::files);
    if (command.mode == command_line_mode::refused) {
        result.error = command.message;
        result.exit_code = command.exit_code;
        return result;
    }

    if (command.hall.on &&
        !prepare_hall_board(command.hall, command.options, result.exit_code, command.message, sizeof command.message)) {
        result.error = command.message;
        return result;
    }

    reset_game_globals();
    install_host(&simulated_pc);
    // Keys due at time 0 are queued here, before the program first looks for one.
    simulated_pc.start();
    announce_as_asked(command.options);
    if (command.hall.on) begin_hall_board();

    try {
        program_main(command.options);
    } catch (const simulation_ended& ended) {
        // A run stopped at limit_ms arrives here too, with 124.
        result.exit_code = ended.exit_code;
    }
    install_host(nullptr);
    if (const char* notice = record_file_notice()) {
        if (!result.error.empty()) result.error += "\n";
        result.error += notice;
    }
    // Checked after the run, since closing the log or sound file can fail as well. It replaces the
    // program's own code: an exit of 0 with a lost shot becomes 73.
    if (simulated_pc.write_failed()) result.exit_code = sim_exit_cannot_create;

    result.shots_not_taken = simulated_pc.shots_not_taken();
    for (const std::string& name : result.shots_not_taken)
        std::fprintf(stderr, "kalvendrome-sim: warning: the program ended before the shot '%s'\n", name.c_str());
    return result;
}
