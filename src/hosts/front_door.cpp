#include "hosts/front_door.h"

#include <cstdio>

#include "platform/front_ends/record_check.h"
#include "reader/announcer.h"

namespace {

void refuse(program_command_line& command, int exit_code) {
    command.mode = command_line_mode::refused;
    command.exit_code = exit_code;
}

}  // namespace

program_command_line read_program_command_line(int argc, const char* const* argv) {
    program_command_line command;
    if (!parse_program_options(argc, argv, command.options, command.message, sizeof command.message))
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

void announce_as_asked(const program_options& options) {
    switch (options.announce) {
    case announce_brief: enable_announcements(announcement_level::brief); break;
    case announce_full: enable_announcements(announcement_level::full); break;
    case announce_normal: enable_announcements(announcement_level::normal); break;
    default: break;
    }
}

void switch_on_announcements() { enable_announcements(); }
