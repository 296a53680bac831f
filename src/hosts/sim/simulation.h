// The simulated PC: runs the program on a virtual clock with keys from a
// script, for kalvendrome-sim and the tests.
#pragma once

#include <string>
#include <vector>

#include "hosts/front_door.h"
#include "hosts/sim/sim_options.h"

// The program's arguments (what follows its name) read by its front door;
// a refusal's message says they are the program's.
program_command_line read_program_arguments(const std::vector<std::string>& arguments);

// Runs the whole program once, from a fresh PC, and returns how it ended:
// with options.program_arguments, or with them as already read (program).
sim_result run_simulation(const sim_options& options);
sim_result run_simulation(const sim_options& options, const program_command_line& program);
