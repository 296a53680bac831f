/*
 * Turns the command line and two environment values into one program_command_line that says run,
 * help, version or refused. The arguments pass through two readers: hall options are picked out
 * first, and what remains goes to the program's own parser. The later checks take the same
 * structure and can only turn it into a refusal, so read_program_command_line has to come first.
 * The first refusal wins, because each check returns early once the mode is refused. Announcements
 * are switched on separately, from options already parsed.
 */
#include "hosts/front_door.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clock/option_values.h"
#include "platform/front_ends/record_check.h"
#include "reader/announcer.h"

namespace {

// Sets only the mode and the exit code; command.message must already hold the reason, written by
// whichever step failed.
void refuse(program_command_line& command, int exit_code) {
    command.mode = command_line_mode::refused;
    command.exit_code = exit_code;
}

// The hall's options are taken out before the program reads the rest: the
// program knows nothing of the hall. False when one is refused.
bool take_hall_options(int argc, const char* const* argv, program_command_line& command, std::vector<const char*>& rest,
                       hall_reach reach) {
    bool options_ended = false;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
        const char* argument = argv[i];
        // Index 0 is the program's name and is never taken as an option. The tests run left to
        // right, so an empty argument or a lone "-" is not read past its end.
        const bool is_option = i > 0 && !options_ended && argument[0] == '-' && argument[1] == '-';
        // A bare "--" is still passed on in rest, and whatever follows it goes to the program's
        // parser even if it looks like a hall option.
        if (is_option && argument[2] == '\0') options_ended = true;
        if (is_option && argument[2] != '\0') {
            const hall_option_taken taken =
                take_hall_option(argument, command.hall, command.message, sizeof command.message, reach);
            if (taken == hall_option_taken::refused) return false;
            if (taken == hall_option_taken::taken) continue;
        }
        rest.push_back(argument);
    }
    return true;
}

bool named_in(const char* value, const char* const* names) {
    for (; *names != nullptr; ++names)
        if (std::strcmp(value, *names) == 0) return true;
    return false;
}

// "a, b or c" of a null-ended list, with extra (may be null) last.
std::string listed(const char* const* names, const char* extra) {
    std::vector<const char*> all;
    for (; *names != nullptr; ++names) all.push_back(*names);
    if (extra != nullptr) all.push_back(extra);
    std::string text;
    for (size_t i = 0; i < all.size(); ++i) {
        // With window, terminal and the extra none, this gives "window, terminal or none"; a
        // single name gets no separator.
        if (i > 0) text += i + 1 == all.size() ? " or " : ", ";
        text += all[i];
    }
    return text;
}

// "VARIABLE=VALUE: not WHAT (NAMES)" unless value is unset or named.
void check_variable(program_command_line& command, const char* variable, const char* value, const char* what,
                    const std::string& names, bool named) {
    // An empty variable counts as unset. An earlier refusal keeps its message, so a bad host is
    // reported rather than a bad graphics value.
    if (command.mode == command_line_mode::refused || value == nullptr || *value == '\0' || named) return;
    const std::string head = std::string(variable) + "=";
    const std::string tail = std::string(": not ") + what + " (" + names + ")";
    refuse_echoing(command.message, sizeof command.message, head.c_str(), value, tail.c_str());
    refuse(command, exit_bad_command_line);
}

}  // namespace

const char* const front_end_names[] = {"window", "terminal", nullptr};
const char* const graphics_kind_names[] = {"kitty", "sixel", "texts", "symbols", "lines", nullptr};

void check_environment(program_command_line& command, const char* host, const char* graphics) {
    // "none" is accepted here although front_end_names lacks it, and is passed as the extra so
    // that the message offers it too.
    check_variable(command, "KALVENDROME_HOST", host, "a front end", listed(front_end_names, "none"),
                   host != nullptr && (named_in(host, front_end_names) || std::strcmp(host, "none") == 0));
    check_variable(command, "KALVENDROME_GRAPHICS", graphics, "a way of drawing", listed(graphics_kind_names, nullptr),
                   graphics != nullptr && named_in(graphics, graphics_kind_names));
}

program_command_line read_program_command_line(int argc, const char* const* argv, hall_reach reach) {
    program_command_line command;
    std::vector<const char*> rest;
    // The chain stops at the first failure, so the message is that step's. Help and version are
    // looked at only when all three succeed: --help beside a bad option is still refused.
    const bool read = take_hall_options(argc, argv, command, rest, reach) &&
                      parse_program_options(static_cast<int>(rest.size()), rest.data(), command.options,
                                            command.message, sizeof command.message) &&
                      check_hall_options(command.hall, command.message, sizeof command.message);
    if (!read)
        refuse(command, exit_bad_command_line);
    else if (command.options.show_help != 0)
        command.mode = command_line_mode::help;
    else if (command.options.show_version != 0)
        command.mode = command_line_mode::version;
    return command;
}

void check_record(program_command_line& command, record_place place) {
    const char* path = command.options.timing.record_path;
    // An empty path means no record was asked for.
    if (command.mode == command_line_mode::refused || path[0] == '\0') return;
    if (place == record_place::no_files) {
        std::snprintf(command.message, sizeof command.message, "--record cannot write a file in a browser");
        refuse(command, exit_bad_command_line);
    } else if (!record_file_can_be_written(path, command.message, sizeof command.message)) {
        refuse(command, exit_cannot_create);
    }
}

void announce_as_asked(const program_options& options) {
    switch (options.announce) {
    case announce_brief: enable_announcements(announcement_level::brief); break;
    case announce_full: enable_announcements(announcement_level::full); break;
    case announce_normal: enable_announcements(announcement_level::normal); break;
    // Any other value leaves the announcements untouched.
    default: break;
    }
}

void switch_on_announcements() { enable_announcements(); }
