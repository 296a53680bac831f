// kalvendrome-hall: the arbiter's side of a tournament hall. `record` keeps
// every board's turns in a database as they come through the hall's
// broker; `export` writes them out as CSV.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hall/hall_database.h"
#include "hall/hall_recorder.h"
#include "hosts/hall/hall_options.h"

#ifndef KALVENDROME_VERSION
// Used when the build defines no version. It has to be a string literal, because main joins it to
// the program's name at compile time.
#define KALVENDROME_VERSION "unknown"
#endif

namespace {

// These codes follow sysexits.h and are listed in the usage text below, so the two must change
// together.
constexpr int exit_bad_usage = 64;
constexpr int exit_no_input = 66;
constexpr int exit_cannot_create = 73;

const char usage[] =
    "usage: kalvendrome-hall record --hall=mqtt://HOST[:PORT]/HALL --database=FILE\n"
    "                               [OPTION...]\n"
    "       kalvendrome-hall export --database=FILE [--board=N]\n"
    "The arbiter's record of a tournament hall, whose boards report with\n"
    "kalvendrome --hall=mqtt://HOST/HALL --board=N.\n"
    "record: subscribes to the hall's topics with a persistent session and writes\n"
    "  every board's turns (each once), state and presence to the SQLite database,\n"
    "  until a signal (Ctrl-C) ends it; a restart goes on where it stopped.\n"
    "  --hall=URL        the broker and the hall (mqtts:// for TLS with the\n"
    "                    system's certificates)\n"
    "  --database=FILE   the SQLite database, made when missing\n"
    "  --hall-user=NAME  the user name at the broker; the password comes from\n"
    "                    KALVENDROME_HALL_PASSWORD\n"
    "  --client-id=ID    the session's name (default kalvendrome-hall-recorder-HALL);\n"
    "                    a second recorder of one hall needs its own\n"
    "  Standard error tells what the hall's broker does, every gap in a game's\n"
    "  turns, conflicts (two boards that send as one), and what was ignored.\n"
    "export: writes the whole hall's record, or one board's (--board=N), as CSV to\n"
    "  standard output: a line per turn, the hall, the board and the game's start\n"
    "  before the record's columns; a gap in a game's turns is told on standard\n"
    "  error, never filled.\n"
    "Exit codes: 0 done; 64 a bad command line; 66 no such database; 73 the\n"
    "database cannot be made; 74 it could not be written (nothing that was not\n"
    "written was taken from the broker).\n";

// A signal handler gets nothing but the signal's number, so the pipe is global. The handler writes
// to the second end, and the recorder is given the first to learn that it should stop.
int stop_pipe[2] = {-1, -1};

void stop_on_signal(int) {
    const char byte = 1;
    // write is among the few calls allowed inside a signal handler. Its result is dropped because
    // the handler has no way to act on it.
    [[maybe_unused]] const ssize_t written = write(stop_pipe[1], &byte, 1);
}

// Goes to standard error, so that messages never mix with the CSV that export writes to standard
// output.
void say(const std::string& line) { std::fprintf(stderr, "kalvendrome-hall: %s\n", line.c_str()); }

int refuse(const std::string& why) {
    say(why + " (kalvendrome-hall --help tells more)");
    // Returned so that a caller can report and leave in one statement.
    return exit_bad_usage;
}

// --NAME=VALUE: the value, or nullptr for another option.
const char* value_of(const char* argument, const char* name) {
    const size_t length = std::strlen(name);
    // The '=' must follow the name directly, which keeps "--hall" from taking "--hall-user=NAME".
    if (std::strncmp(argument, name, length) != 0 || argument[length] != '=') return nullptr;
    // "--database=" gives an empty string, not nullptr: the option is recognised, and the callers
    // then treat the path as missing.
    return argument + length + 1;
}

int record(int argc, char** argv) {
    recorder_settings settings;
    bool hall_given = false;
    // argv[1] is the command itself, so options start at 2. A repeated option replaces the earlier
    // value.
    for (int i = 2; i < argc; ++i) {
        char message[320];
        if (const char* url = value_of(argv[i], "--hall")) {
            if (!read_hall_address(url, settings.address, message, sizeof message)) return refuse(message);
            hall_given = true;
        } else if (const char* path = value_of(argv[i], "--database")) {
            settings.database_path = path;
        } else if (const char* user = value_of(argv[i], "--hall-user")) {
            settings.user = user;
        } else if (const char* id = value_of(argv[i], "--client-id")) {
            settings.client_id = id;
        } else {
            return refuse(std::string("unknown option ") + argv[i]);
        }
    }
    // Tested after the loop, so the options may come in any order.
    if (!hall_given || settings.database_path.empty()) return refuse("record needs --hall=URL and --database=FILE");
    // The default needs the hall's name and so waits until the address is known. An empty
    // --client-id= gets it too.
    if (settings.client_id.empty())
        settings.client_id = std::string("kalvendrome-hall-recorder-") + settings.address.hall;
    if (!settings.user.empty()) {
        // Looked up only when a user name was given; the variable alone changes nothing.
        const char* password = std::getenv(hall_password_variable);
        if (password != nullptr) settings.password = password;
    }
    settings.say = say;

    // The pipe must exist before the handlers below are installed, or an early signal would write
    // to descriptor -1.
    if (pipe2(stop_pipe, O_CLOEXEC) != 0) return exit_cannot_create;
    struct sigaction action {};
    action.sa_handler = stop_on_signal;
    sigemptyset(&action.sa_mask);
    // Ctrl-C, a plain kill and a closed terminal all end the recorder the same way. SA_RESTART is
    // not set, so a blocking call may return early with EINTR.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
    // Writing to a connection or pipe whose other end has closed then returns an error and does
    // not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    hall_recorder recorder;
    std::string why_not;
    if (!recorder.open(settings, why_not)) {
        say(why_not);
        return exit_cannot_create;
    }
    // What run returns becomes the program's exit code.
    return recorder.run(stop_pipe[0]);
}

int export_record(int argc, char** argv) {
    std::string path;
    int board = 0;
    for (int i = 2; i < argc; ++i) {
        if (const char* value = value_of(argv[i], "--database")) {
            path = value;
        } else if (const char* number = value_of(argv[i], "--board")) {
            char* end = nullptr;
            const long read = std::strtol(number, &end, 10);
            // An empty value needs its own test, since strtol leaves end on its terminator just as
            // after a full number. "12x" stops at the x and is refused, and a number too large for
            // long comes back as the largest long, above most_boards. 0 is refused as well,
            // because inside the program it stands for every board.
            if (*number == '\0' || *end != '\0' || read < 1 || read > most_boards)
                return refuse("--board takes a board's number, 1 to 9999");
            board = static_cast<int>(read);
        } else {
            return refuse(std::string("unknown option ") + argv[i]);
        }
    }
    if (path.empty()) return refuse("export needs --database=FILE");
    // Asked before SQLite opens the file, so that the message can give the system's own reason,
    // such as a missing file.
    if (access(path.c_str(), R_OK) != 0) {
        say("no database '" + path + "': " + std::strerror(errno));
        return exit_no_input;
    }
    hall_database database;
    std::string why_not;
    if (!database.open(path, false, why_not) || !database.export_csv(stdout, board, why_not)) {
        say(why_not);
        return exit_no_input;
    }
    // Gaps are told after the whole CSV and leave the exit code at 0. A gap from 3 to 3 ends in
    // "turn 3 has not come", one from 3 to 4 in "turns 3 to 4 have not come".
    for (const turn_gap& gap : database.gaps(board))
        say("gap: hall " + gap.hall + ", board " + std::to_string(gap.board) + ", game " + gap.game + ": turn" +
            (gap.first == gap.last ? " " + std::to_string(gap.first) + " has"
                                   : "s " + std::to_string(gap.first) + " to " + std::to_string(gap.last) + " have") +
            " not come");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and version count only as the first argument; after a command, "--help" is refused as
    // an unknown option.
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kalvendrome-hall " KALVENDROME_VERSION);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "record") == 0) return record(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "export") == 0) return export_record(argc, argv);
    return refuse(argc < 2 ? "record or export?" : std::string("no command '") + argv[1] + "'");
}
