// kalvendrome: picks the front end, then runs the program on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/entry.h"
#include "game/program_options.h"
#include "hosts/front_door.h"
#include "hosts/front_ends.h"
#include "hosts/hall/hall_board.h"
#include "hosts/posix/session_bus.h"
#include "platform/front_ends/host.h"

#ifndef KALVENDROME_VERSION
// Has to be a string literal, because --version joins it to the program's name at compile time.
#define KALVENDROME_VERSION "unknown"
#endif

namespace {

constexpr int exit_unavailable = 69;

const char usage_text[] =
    "usage: kalvendrome [OPTION...] [s]\n"
    "A two-player game clock. Options begin with --, may stand anywhere, and\n"
    "-- alone ends them. Only the first character of the first other argument\n"
    "is looked at: s or S starts Word Game Mode (a clock that runs out counts\n"
    "overtime; Esc prints the penalty points), anything else the normal clock\n"
    "(the flag falls at 00:00:00).\n"
    "Options:\n";

// Ends with the Environment heading, so the KALVENDROME_HOST line has to be printed straight after
// it.
const char usage_keys[] =
    "Keys in play: any key ends the turn, P or p ends it with a pause, Esc ends\n"
    "the game; with --announce, c or C reads both clocks and the move without\n"
    "ending the turn; with --arbiter, F9 stops both clocks for corrections, and\n"
    "F9 again lets them run.\n"
    "Environment:\n";
// The front ends' names stand before this, in a column of their own.
constexpr int usage_host_column = 37;
// The first line has no indent because the caller pads up to usage_host_column before printing it.
// The later lines carry that indent as spaces of their own, so a change of the column means
// changing them too.
const char usage_host[] =
    "the front end (default: the window when a\n"
    "                                     display is there, else the terminal;\n"
    "                                     none: the command line is checked, and\n"
    "                                     the clock ends with 69)\n";
const char usage_rest[] =
    "  KALVENDROME_MUTE=1                 no sound\n"
    "  KALVENDROME_GRAPHICS=kitty|sixel|texts|symbols|lines\n"
    "                                     how the terminal draws pictures (default:\n"
    "                                     as the terminal answers when asked;\n"
    "                                     lines: announcements as plain lines,\n"
    "                                     never written over, a turn's with both\n"
    "                                     clocks, the default with --announce)\n"
    "  KALVENDROME_VERBOSE=1              the terminal says on standard error which\n"
    "                                     way of drawing it chose, and why\n"
    "  KALVENDROME_FRAME_LOG=FILE         the window logs key and frame times to FILE\n"
    "  KALVENDROME_HALL_PASSWORD=WORD     the password at the hall's broker, with\n"
    "                                     --hall-user\n"
    "  XDG_STATE_HOME=DIR                 with --hall, the board's queue of turns the\n"
    "                                     hall has not taken is in\n"
    "                                     DIR/kalvendrome/hall/ (default\n"
    "                                     ~/.local/state)\n"
    "Exit codes:\n"
    "  1    a flag fell in the normal clock, or an overtime reached --overtime-limit\n"
    "  2    Esc ended the game\n"
    "  64   an unknown option or a bad value, or a KALVENDROME_HOST or\n"
    "       KALVENDROME_GRAPHICS that names nothing, told in one line that always\n"
    "       says why (a long value shortened with ...); nothing has started\n"
    "  69   no front end can run here, or --hall without libmosquitto\n"
    "  73   the --record file cannot be written, or --hall's queue of turns (nothing\n"
    "       has started)\n"
    "  74   a line of the --record file could not be written: the clock went on,\n"
    "       standard error says how many were lost (in place of the usual code)\n"
    "  255  a graphics call before graphics started (a program fault)\n"
    "  128+N  signal N ended the program (SIGHUP 129, SIGINT 130, SIGTERM 143); in a\n"
    "         game in Word Game Mode the report is printed first, as Esc prints it\n"
    "See kalvendrome(6); kalvendrome-sim runs the clock on a simulated PC.\n";

// start returns null when the front end cannot run and puts the reason in why_not.
struct front_end_entry {
    const char* name;
    host* (*start)(std::string& why_not);
};

// The order is the order of trying: without KALVENDROME_HOST, the first entry that starts is used.
// The null entry ends the loops and keeps the array from being empty in a build with no front end.
const front_end_entry front_ends[] = {
#ifdef KALVENDROME_HAVE_WINDOW
    {"window", start_window_host},
#endif
#ifdef KALVENDROME_HAVE_TERMINAL
    {"terminal", start_terminal_host},
#endif
    {nullptr, nullptr},  // end of the table; a build may have no front end
};

// The names of this build's front ends, for a message: "window or terminal",
// "window|terminal". Room for every name the table can hold.
struct front_end_list {
    char text[64];
};

// The struct starts zeroed and append stops one byte short of its end, so the text keeps its final
// NUL even if the names were cut. It is returned by value: a caller may pass .text straight to
// printf, as the temporary lives until that statement ends.
front_end_list built_front_end_names(const char* between) {
    front_end_list names{};
    size_t length = 0;
    const auto append = [&names, &length](const char* part) {
        while (*part != '\0' && length + 1 < sizeof names.text) names.text[length++] = *part++;
    };
    for (const front_end_entry& entry : front_ends) {
        if (entry.name == nullptr) break;
        if (length > 0) append(between);
        append(entry.name);
    }
    return names;
}

// --help, --version and a command line that cannot run are answered here,
// before any front end opens. Returns the exit code, or -1 to go on.
int answered_by_the_front_door(program_command_line& command) {
    if (command.mode == command_line_mode::help) {
        std::fputs(usage_text, stdout);
        std::fputs(program_options_help(), stdout);
        std::fputs(hall_options_help, stdout);
        std::fputs(usage_keys, stdout);
        // At least one space between the names and what follows, or a line
        // of their own.
        int written = std::printf("  KALVENDROME_HOST=%s|none", built_front_end_names("|").text);
        // With both front ends the line is 39 characters long, past column 37, so the description
        // moves to a new line behind 37 spaces. With the terminal alone it is 32, and 5 spaces
        // follow on the same line.
        if (written >= usage_host_column) {
            std::fputs("\n", stdout);
            written = 0;
        }
        std::printf("%*s", usage_host_column - written, "");
        std::fputs(usage_host, stdout);
        std::fputs(usage_rest, stdout);
        return 0;
    }
    if (command.mode == command_line_mode::version) {
        std::puts("kalvendrome " KALVENDROME_VERSION);
        return 0;
    }
    // Both checks come after help and version, so those two are answered whatever the environment
    // holds. They come before the test for a refusal, so that it sees what they change in command.
    check_environment(command, std::getenv("KALVENDROME_HOST"), std::getenv("KALVENDROME_GRAPHICS"));
    check_record(command, record_place::files);
    if (command.mode == command_line_mode::refused) {
        std::fprintf(stderr, "kalvendrome: %s\n", command.message);
        return command.exit_code;
    }
    return -1;
}

}  // namespace

// The order of the steps matters. A command line that ends at once does so before anything is set
// up; the hall's board is prepared before a front end can take over the screen, so its error still
// reaches a plain standard error. The chosen front end is installed before the board begins to
// watch it, and the game runs last.
int main(int argc, char** argv) {
    program_command_line command = read_program_command_line(argc, argv);
    const int answered = answered_by_the_front_door(command);
    // Exit codes are zero or more, which leaves -1 free to mean that the program goes on.
    if (answered >= 0) return answered;
    keep_session_bus_from_launching();
    // A board of a hall is ready before any front end starts, or says why not.
    if (command.hall.on) {
        int exit_code = 0;
        // As large as the command line's own message, so both kinds of refusal have the same room
        // for their line.
        char message[sizeof command.message];
        if (!prepare_hall_board(command.hall, command.options, exit_code, message, sizeof message)) {
            std::fprintf(stderr, "kalvendrome: %s\n", message);
            return exit_code;
        }
    }
    // Front ends choose how to announce as they start.
    announce_as_asked(command.options);

    const char* forced = std::getenv("KALVENDROME_HOST");
    // An empty KALVENDROME_HOST counts as unset, so the front ends are tried in turn.
    if (forced != nullptr && *forced == '\0') forced = nullptr;

    std::string reasons;
    host* chosen = nullptr;
    // Turns true for a forced name only when the table holds it. That separates a name this build
    // lacks from a front end that is there but could not start.
    bool known = forced == nullptr;
    for (const front_end_entry& entry : front_ends) {
        if (entry.name == nullptr) break;
        // A forced name rules out the other entries, so there is no falling back from window to
        // terminal when the window was asked for.
        if (forced != nullptr && std::strcmp(forced, entry.name) != 0) continue;
        known = true;
        std::string why_not;
        chosen = entry.start(why_not);
        if (chosen != nullptr) break;
        // Failures are collected rather than printed, since a later front end may still start. If
        // none does, they read as window: reason; terminal: reason.
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(entry.name) + ": " + why_not;
    }
    // The order of these cases matters. The word none is in no table entry, so it also leaves
    // known false and has to be tested first. A known forced name that failed has left at least
    // its name in reasons, so empty reasons at the third test mean that the table itself is empty.
    if (chosen == nullptr) {
        if (forced != nullptr && std::strcmp(forced, "none") == 0)
            std::fprintf(stderr, "kalvendrome: KALVENDROME_HOST=none runs no front end\n");
        else if (!known)
            std::fprintf(stderr, "kalvendrome: KALVENDROME_HOST=%s is not a front end of this build (%s)\n", forced,
                         built_front_end_names(" or ").text);
        else if (reasons.empty())
            std::fprintf(stderr, "kalvendrome: this build has no front end for a screen\n");
        else
            std::fprintf(stderr, "kalvendrome: cannot run here (%s)\n", reasons.c_str());
        return exit_unavailable;
    }
    install_host(chosen);
    // Does nothing when --hall was not given, as no board was prepared then.
    begin_hall_board();
    program_main(command.options);
}
