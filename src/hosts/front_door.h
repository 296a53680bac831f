// The program's front door: its command line read once for every front end
// (the native program, the simulator, the browser), before anything starts,
// and the one switch for the announcements. It stands above the program and
// the screen's reader, so that the program needs neither: it is given the
// options already read.
#pragma once

#include "game/program_options.h"
#include "hosts/hall/hall_options.h"

// What the command line asks of the front end.
enum class command_line_mode {
    run,      // the program, with the options
    help,     // --help (the native front end answers it; the others run the program)
    version,  // --version (likewise)
    refused,  // the message, then exit_code; nothing has started
};

struct program_command_line {
    command_line_mode mode = command_line_mode::run;
    program_options options{};  // the clock's mode among them (word_game)
    hall_options hall{};        // a board of a tournament hall (--hall), read apart from the program's
    int exit_code = 0;          // when refused
    char message[320] = {};     // when refused: one line, no newline
};

// argv[1..argc-1] as the program reads them. An unknown option or a bad
// value is refused with exit_bad_command_line; so is a hall the front end
// cannot reach (reach: the browser's WebSockets or MQTT itself).
program_command_line read_program_command_line(int argc, const char* const* argv, hall_reach reach = hall_reach::mqtt);

// Where the program's record of times would go.
enum class record_place {
    files,     // a file, which must be writable before anything starts
    no_files,  // a browser: a record is refused as a bad value is
};

// Refuses a record the front end cannot keep: a file that cannot be
// written (it is left as it is; a FIFO must have a reader) with
// exit_cannot_create, any record where there are no files with
// exit_bad_command_line. A command line already refused stays as it is.
void check_record(program_command_line& command, record_place place);

// The front ends' choices in the environment, refused with
// exit_bad_command_line when they name nothing, as a bad option is, where
// they would otherwise be ignored or end as "cannot run here": host
// (KALVENDROME_HOST) one of front_end_names or "none", graphics
// (KALVENDROME_GRAPHICS) one of graphics_kind_names; null or empty when
// unset. A command line already refused stays as it is.
void check_environment(program_command_line& command, const char* host, const char* graphics);

// Every front end a build may have, and the ways KALVENDROME_GRAPHICS
// names for the terminal to draw; each list ends with a null.
extern const char* const front_end_names[];
extern const char* const graphics_kind_names[];

// Announcements on as the command line asks (--announce at its level),
// until the platform is reset. The front ends that choose how to announce
// as they start need this first.
void announce_as_asked(const program_options& options);
// The one switch, also for a front end that announces by itself (the
// terminal's lines): the normal level, or the one already asked.
void switch_on_announcements();
