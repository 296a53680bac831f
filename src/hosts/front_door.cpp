#include "hosts/front_door.h"

#include <cstdio>
#include <vector>

#include "platform/front_ends/record_check.h"
#include "reader/announcer.h"

namespace {

void refuse(program_command_line& command, int exit_code) {
    command.mode = command_line_mode::refused;
    command.exit_code = exit_code;
}

// The hall's options are taken out before the program reads the rest: the
// program knows nothing of the hall. False when one is refused.
bool take_hall_options(int argc, const char* const* argv, program_command_line& command,
                       std::vector<const char*>& rest) {
    bool options_ended = false;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i) {
        const char* argument = argv[i];
        const bool is_option = i > 0 && !options_ended && argument[0] == '-' && argument[1] == '-';
        if (is_option && argument[2] == '\0') options_ended = true;
        if (is_option && argument[2] != '\0') {
            const hall_option_taken taken =
                take_hall_option(argument, command.hall, command.message, sizeof command.message);
            if (taken == hall_option_taken::refused) return false;
            if (taken == hall_option_taken::taken) continue;
        }
        rest.push_back(argument);
    }
    return true;
}

}  // namespace

program_command_line read_program_command_line(int argc, const char* const* argv) {
    program_command_line command;
    std::vector<const char*> rest;
    const bool read = take_hall_options(argc, argv, command, rest) &&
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
    if (command.mode == command_line_mode::refused || path[0] == '\0') return;
    if (place == record_place::no_files) {
        std::snprintf(command.message, sizeof command.message, "--record cannot write a file in a browser");
        refuse(command, exit_bad_command_line);
    } else if (!record_file_can_be_written(path, command.message, sizeof command.message)) {
        refuse(command, exit_cannot_create);
    }
}

void refuse_hall_in_browser(program_command_line& command) {
    if (command.mode == command_line_mode::refused || !command.hall.on) return;
    std::snprintf(command.message, sizeof command.message, "--hall cannot reach a hall from a browser");
    refuse(command, exit_bad_command_line);
}

void announce_as_asked(const program_options& options) {
    switch (options.announce) {
    case announce_brief: enable_announcements(announcement_level::brief); break;
    case announce_full: enable_announcements(announcement_level::full); break;
    case announce_normal: enable_announcements(announcement_level::normal); break;
    default: break;
    }
}

void switch_on_announcements() { enable_announcements(); }
