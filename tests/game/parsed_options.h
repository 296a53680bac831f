// A command line read as the program reads it, for the option tests.
#pragma once

#include <string>
#include <vector>

#include "game/program_options.h"

struct parsed_options {
    bool accepted;
    program_options options;
    std::string message;
};

// arguments: what follows the program's name.
inline parsed_options parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "kalvendrome");
    parsed_options result{};
    char message[160];
    result.accepted = parse_program_options(static_cast<int>(arguments.size()), arguments.data(), result.options,
                                            message, sizeof message);
    result.message = message;
    return result;
}
