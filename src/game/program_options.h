// The program's command line. Options are the arguments that begin with
// "--", wherever they stand; "--" alone ends them. The first argument that
// is not an option selects Word Game Mode by its first character, so every
// command line without options reads as it always did.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/timing_options.h"

// What the options asked for. Every field's zero is the plain clock.
struct program_options {
    int16_t word_game = 0;  // the first other argument began with s or S
    int16_t show_help = 0;
    int16_t show_version = 0;

    // Timing methods and the record of times.
    timing_options timing{};

    // Announcements for players who cannot see the screen: 0 none, else
    // one of the levels below.
    int16_t announce = 0;
};

// --announce's levels: --announce (or --announce=normal), --announce=brief,
// --announce=full.
constexpr int16_t announce_normal = 1;
constexpr int16_t announce_brief = 2;
constexpr int16_t announce_full = 3;

// The options in force, set once at start by the program's entry.
extern program_options active_options;

// Exit code for a command line that cannot be run (EX_USAGE).
constexpr int exit_bad_command_line = 64;
// Exit code for a record file that cannot be written (EX_CANTCREAT).
constexpr int exit_cannot_create = 73;

// Reads argv[1..argc-1] into options. False for an unknown option or a bad
// value, with one line (no newline) naming it in message.
bool parse_program_options(int argc, const char* const* argv, program_options& options, char* message,
                           size_t message_size);

// The options part of --help: one line or more for each option.
const char* program_options_help();
