/*
 * Turns the command line into a program_options value and builds the --help text. Parsing walks
 * the arguments once: plain words choose the mode, names known here go to small helpers, and the
 * rest are offered to the timing options' reader. The first refusal ends the walk with false.
 * Settings that must agree with each other or with the mode are checked after the walk, once all
 * of them are known.
 */
#include "game/program_options.h"

#include <cstdio>
#include <cstring>

#include "clock/option_values.h"

program_options active_options{};

namespace {

const char help_before_methods[] =
    "  --help                this text\n"
    "  --version             the version\n";
// The timing methods' lines come from their table in between.
const char help_after_methods[] =
    // The record of times.
    "  --record=FILE         a CSV line for each turn as it ends: move, player,\n"
    "                        seconds used, left, overtime, added, penalty points\n"
    "                        added, how the turn ended (move, pause, flag, esc,\n"
    "                        input_ended, signal, and the arbiter's stop, resume\n"
    "                        and correction), when the game began, moves added,\n"
    "                        byo-yomi periods left and Canadian moves to go;\n"
    "                        added after what FILE holds, each line on the disk\n"
    "                        before the clock goes on (--record=game.csv)\n"
    // Announcements.
    "  --announce[=LEVEL]    say the clocks, the dialog and the notices in plain\n"
    "                        words (the window through speech-dispatcher, the\n"
    "                        terminal as plain lines). LEVEL: brief (each turn\n"
    "                        with the mover's time, the last ten seconds, the\n"
    "                        flag, the pause, the end), normal (the default: also\n"
    "                        the move, whole minutes below 5 and every 10 seconds\n"
    "                        of the last minute) or full (also the waiting\n"
    "                        player's time at each turn and the time a turn\n"
    "                        earned). During play c or C reads\n"
    "                        both clocks and the move without ending the turn\n";

}  // namespace

const char* program_options_help() {
    // Room for every option's lines; made once, on the first call.
    static char text[8192] = "";
    // An empty first character means the text is not built yet; later calls give the same static
    // buffer.
    if (text[0] == '\0') {
        std::snprintf(text, sizeof text, "%s", help_before_methods);
        // The length given back is where the closing block starts. It must stay below the buffer's
        // size, because the subtraction in the next call is unsigned and would wrap to a huge
        // room.
        const size_t length = append_timing_help(text, sizeof text, std::strlen(text));
        std::snprintf(text + length, sizeof text - length, "%s", help_after_methods);
    }
    return text;
}

namespace {

// An option's name and, after '=', its value (nullptr when none is given).
struct option_argument {
    const char* name;
    // Needed with each use of name, which points into the argument and runs on through '=' and the
    // value.
    size_t name_length;
    const char* value;
};

// The argument must begin with "--", as the caller has checked. Only the first '=' splits:
// "--record=a=b" gives the name "record", length 6, and the value "a=b". With nothing after the
// '=' the value is an empty string, not nullptr.
option_argument split_option(const char* argument) {
    const char* name = argument + 2;
    const char* equals = std::strchr(name, '=');
    if (equals == nullptr) return {name, std::strlen(name), nullptr};
    return {name, static_cast<size_t>(equals - name), equals + 1};
}

bool is_named(const option_argument& option, const char* name) {
    return option_is_named(option.name, option.name_length, name);
}

// A flag takes no value: "--help=yes" is as wrong as an unknown option.
bool take_flag(const option_argument& option, int16_t& field, char* message, size_t message_size) {
    if (option.value != nullptr) {
        // The precision ends the printed name before the '=', since no zero byte stands there.
        std::snprintf(message, message_size, "--%.*s takes no value", static_cast<int>(option.name_length),
                      option.name);
        return false;
    }
    field = 1;
    return true;
}

// --announce alone is the normal level; a value names one.
bool take_announce_level(const char* value, int16_t& level, char* message, size_t message_size) {
    struct named_level {
        const char* name;
        int16_t level;
    };
    static constexpr named_level levels[] = {
        {"brief", announce_brief}, {"normal", announce_normal}, {"full", announce_full}};
    if (value == nullptr) {
        level = announce_normal;
        return true;
    }
    // The match is exact, so "Brief" and an empty value are both refused, and level keeps what it
    // had.
    for (const named_level& named : levels) {
        if (std::strcmp(value, named.name) == 0) {
            level = named.level;
            return true;
        }
    }
    std::snprintf(message, message_size, "--announce=%s: not a level (brief, normal or full)", value);
    return false;
}

}  // namespace

bool parse_program_options(int argc, const char* const* argv, program_options& options, char* message,
                           size_t message_size) {
    // Nothing from an earlier call survives. After a refusal, options still holds what was read up
    // to then.
    options = program_options{};
    if (message_size > 0) message[0] = '\0';
    bool options_ended = false;
    bool mode_chosen = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr) break;
        // A single dash makes a plain word: "-s" as the first one chooses the normal clock, since
        // its first character is '-', and a later "s" no longer counts.
        const bool is_option = !options_ended && argument[0] == '-' && argument[1] == '-';
        if (!is_option) {
            // Only the first character of the first such argument counts.
            if (!mode_chosen) options.word_game = argument[0] == 's' || argument[0] == 'S';
            mode_chosen = true;
            continue;
        }
        // After a bare "--" even "--help" is a plain word.
        if (argument[2] == '\0') {
            options_ended = true;
            continue;
        }
        const option_argument option = split_option(argument);
        bool taken = false;
        if (is_named(option, "help"))
            taken = take_flag(option, options.show_help, message, message_size);
        else if (is_named(option, "version"))
            taken = take_flag(option, options.show_version, message, message_size);
        // Announcements.
        else if (is_named(option, "announce"))
            taken = take_announce_level(option.value, options.announce, message, message_size);
        else {
            // Timing methods and the record of times.
            const option_taken timing = take_timing_option(option.name, option.name_length, option.value,
                                                           options.timing, message, message_size);
            // Only a name the timing reader does not know gets its message here; a timing option
            // it knows but does not take leaves through the shared return below.
            if (timing == option_taken::not_ours)
                return refuse_echoing(message, message_size, "unknown option ", argument,
                                      " (kalvendrome --help lists them)");
            taken = timing == option_taken::taken;
        }
        if (!taken) return false;
    }
    // Left until the end because the word that chooses the mode may come after the options it
    // affects.
    return check_timing_options(options.timing, options.word_game, message, message_size);
}
