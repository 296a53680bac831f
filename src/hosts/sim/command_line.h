// kalvendrome-sim's command line.
#pragma once

#include <string>
#include <vector>

#include "hosts/sim/simulation.h"

enum class command_action { run, help, version, refuse };

struct command_line {
    command_action action = command_action::run;
    sim_options options;
    program_command_line program;  // options.program_arguments as the program's front door read them
    std::string error;             // for refuse: what was wrong, naming the argument
};

// The arguments after the executable's name. Reads a --script file (or
// standard input for "-"). An option given twice takes its last value.
command_line parse_command_line(const std::vector<std::string>& arguments);

extern const char sim_usage_text[];
