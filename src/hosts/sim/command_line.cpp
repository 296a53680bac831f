/*
 * Turns the simulator's argument list into one result: run with options, show help or the version,
 * or refuse with a message. The parser walks the arguments from left to right, splits each option
 * from its value and stores the value at once, except that the two script sources are only noted.
 * Everything after "--" goes to the program's own reader. The script file is read last, when the
 * whole line has been accepted, so a bad option is reported without touching standard input.
 */
#include "hosts/sim/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "hosts/sim/script.h"

// Written by hand, not built from the parser: a new option needs a line here, an entry in
// is_option_with_value and a branch in take_option. The key names and escapes come from
// script.cpp.
const char sim_usage_text[] =
    "usage: kalvendrome-sim [--keys SCRIPT | --script FILE] [--log FILE]\n"
    "                       [--shots DIR] [--wav FILE] [--limit SECONDS]\n"
    "                       [--clock-origin SECONDS] [-- PROGRAM-ARGUMENT...]\n"
    "Runs the clock on a simulated PC: virtual time from 0, keys from a script.\n"
    "  --keys SCRIPT         the script itself\n"
    "  --script FILE         the script from FILE ('-' for standard input)\n"
    "  --log FILE            write the event log (\"MS graphics BG\", \"MS tone HZ\",\n"
    "                        \"MS key CODE\", ..., and\n"
    "                        \"MS screen X,BASELINE,COLOUR \\\"TEXT\\\" ...\": what the\n"
    "                        screen says, when it changes) and, with\n"
    "                        '-- --announce', \"MS say \\\"TEXT\\\"\": each announcement\n"
    "                        as it is made\n"
    "  --shots DIR           folder for shot:NAME pictures and texts (default: the\n"
    "                        current one)\n"
    "  --wav FILE            record the speaker: 44.1 kHz 16-bit mono\n"
    "  --limit SECONDS       end a run reaching this virtual time with code 124\n"
    "                        (default 360000)\n"
    "  --clock-origin SECONDS  what the time of day reads at virtual time 0\n"
    "                        (default 0)\n"
    "  --help                this text\n"
    "  --version             the version\n"
    "An option given twice takes its last value; SECONDS may be a decimal (to the\n"
    "millisecond).\n"
    "Script: @S sets the script clock to S seconds, +S moves it on; \"text\"\n"
    "(escapes \\r \\e \\t \\\\ \\\" \\xHH), Enter Esc Space Backspace Tab, Up Down Left\n"
    "Right Home End PgUp PgDn Ins Del F1..F12, a code 0..255, shot:NAME.png or\n"
    "shot:NAME.txt, stall:S (the PC stands still S seconds, as a stopped or\n"
    "suspended one does, and the script clock moves on); # starts a comment.\n"
    "A .png shot is the screen on show. A .txt shot is the text screen's 25 rows\n"
    "(UTF-8, trailing blanks removed), in graphics mode too: it then holds the text\n"
    "page behind the picture, not the picture's texts (those are the log's screen\n"
    "lines).\n"
    "Exit code: the program's; 64 for a malformed script or option, 124 at the limit.\n"
    "The program's codes: 1 a flag fell in the normal clock, 2 Esc ended the game,\n"
    "255 a graphics call before graphics started; 73 when a log, sound or shot file,\n"
    "or the program's --record file, cannot be written; 74 when a line of the\n"
    "--record file could not be written.\n"
    "The record's game_began column is the time of day as a date in 1970, in UTC.\n"
    "Output nobody reads any more (a closed pipe) is dropped; the run and its files\n"
    "go on.\n"
    "Modes: the normal clock; '-- s' (a first program argument beginning s or S) for\n"
    "Word Game Mode.\n"
    "At one instant, keys and shots take effect in script order: a shot before keys\n"
    "shows the screen before them, a shot after them the screen once the program\n"
    "waits. Once the script's input ends, every key the program reads is Esc.\n"
    "No environment variable is read.\n";

namespace {

// The whole of a regular file, a pipe or standard input; false with the
// reason for anything else (a folder, a failed read).
bool read_script_file(const std::string& path, std::string& text, std::string& reason) {
    // "-" is the only spelling of standard input; a file really called "-" has to be given as
    // "./-".
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        reason = std::strerror(errno);
        return false;
    }
    // Bytes are appended by count, not as a C string, so a zero byte in the script reaches the
    // parser instead of cutting the text short.
    text.clear();
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    // A folder can open without error and fail only when read, so the end of the loop alone does
    // not mean success. The reason is taken before fclose, which may change errno.
    bool failed = std::ferror(file) != 0;
    if (failed) reason = std::strerror(errno);
    if (file != stdin) std::fclose(file);
    return !failed;
}

// Starts from a fresh result, so nothing parsed before the error travels with a refusal.
command_line refused(std::string why) {
    command_line result;
    result.action = command_action::refuse;
    result.error = std::move(why);
    return result;
}

// Where the script comes from: checked once the whole line is read.
struct script_source {
    std::optional<std::string> text;  // --keys
    std::optional<std::string> path;  // --script
};

// An option of its own name and value: "--name value" or "--name=value"
// (no value yet for the first).
struct option_argument {
    std::string name;
    std::optional<std::string> value;
};

option_argument split_option(const std::string& argument) {
    // Only the first '=' splits, so a value may hold more of them: "--keys=a=b" gives the name
    // "--keys" and the value "a=b". "--log=" gives an empty value, which is not the same as none:
    // the next argument is then not taken.
    const size_t equals = argument.find('=');
    if (equals == std::string::npos) return {argument, std::nullopt};
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// Decides which names reach take_option, whose last branch handles whatever the others did not
// match as --clock-origin. A name added here without a branch there would set the clock's origin.
bool is_option_with_value(const std::string& name) {
    static const char* const with_values[] = {"--keys", "--script", "--log",         "--shots",
                                              "--wav",  "--limit",  "--clock-origin"};
    bool known = false;
    for (const char* option : with_values) known = known || name == option;
    return known;
}

// One option with its value taken into options or script; what is wrong
// with the value otherwise.
std::optional<std::string> take_option(const std::string& name, const std::string& value, sim_options& options,
                                       script_source& script) {
    // An empty value is accepted here, unlike for the file options: it is a script without keys,
    // and it still counts as given when with_script looks for a conflict.
    if (name == "--keys") {
        script.text = value;
    } else if (name == "--script") {
        if (value.empty()) return "option '--script' needs a file name";
        script.path = value;
    } else if (name == "--log") {
        if (value.empty()) return "option '--log' needs a file name";
        options.log_path = value;
    } else if (name == "--shots") {
        if (value.empty()) return "option '--shots' needs a folder";
        options.shots_dir = value;
    } else if (name == "--wav") {
        if (value.empty()) return "option '--wav' needs a file name";
        options.wav_path = value;
    } else if (name == "--limit") {
        // A negative limit is refused, since the second argument allows no sign. limit_ms is
        // written only when the whole value parses.
        if (!parse_seconds_as_ms(value, false, options.limit_ms))
            return "bad number of seconds '" + value + "' for --limit";
    } else {
        int64_t origin_ms = 0;
        if (!parse_seconds_as_ms(value, true, origin_ms))
            return "bad number of seconds '" + value + "' for --clock-origin";
        // The origin goes whole into the millisecond field and the seconds field is cleared, so no
        // earlier value stays beside it: "-1.5" leaves 0 seconds and -1500 ms.
        options.clock_origin_seconds = 0;
        options.clock_origin_ms = origin_ms;
    }
    return std::nullopt;
}

// The script the options named, into options.script.
command_line with_script(command_line result, const script_source& script) {
    // Tested after the loop, so the conflict is found in whichever order the two options came.
    if (script.text && script.path) return refused("options '--keys' and '--script' cannot both be given");
    if (script.text) result.options.script = *script.text;
    std::string reason;
    // Only the last --script path is opened; earlier ones were overwritten while the line was
    // read. With neither option, options.script keeps its default.
    if (script.path && !read_script_file(*script.path, result.options.script, reason))
        return refused("cannot read the script file '" + *script.path + "': " + reason);
    return result;
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& arguments) {
    command_line result;
    // An alias into result, so the options filled in below leave with it when it is moved out at
    // the end.
    sim_options& options = result.options;
    script_source script;

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // Skips the "--" itself and takes the rest unread, so a later "--help" belongs to the
            // program. A "--" at the end gives an empty list.
            options.program_arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            // The program's options are refused here, before any output
            // file is made, as the program's own front door does.
            result.program = read_program_arguments(options.program_arguments);
            if (result.program.mode == command_line_mode::refused) return refused(result.program.message);
            break;
        }
        // Answers at once: arguments after this one are not looked at, and the script options
        // before it are neither compared nor read. An error earlier on the line has already been
        // refused.
        if (argument == "--help" || argument == "-h") {
            result.action = command_action::help;
            return result;
        }
        if (argument == "--version") {
            result.action = command_action::version;
            return result;
        }
        if (!argument.starts_with("--"))
            return refused("unexpected argument '" + argument + "' (the program's own go after --)");

        option_argument option = split_option(argument);
        if (!is_option_with_value(option.name)) return refused("unknown option '" + option.name + "'");
        if (!option.value) {
            // The next argument is the value whatever it looks like, even one starting with
            // dashes, and the increment keeps the loop from reading it again as an option. With
            // "--limit" as the last argument there is nothing to take.
            if (i + 1 >= arguments.size()) return refused("option '" + option.name + "' needs a value");
            option.value = arguments[++i];
        }
        if (std::optional<std::string> wrong = take_option(option.name, *option.value, options, script))
            return refused(std::move(*wrong));
    }
    return with_script(std::move(result), script);
}
