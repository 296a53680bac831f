/*
 * Forwards record lines and the exit code to the one installed listener, if any.
 */
#include "platform/front_ends/record_listen.h"

#include "platform/private/platform_internal.h"

namespace {
// Only the pointer is kept, so the listener must outlive its installation.
const record_listener* installed = nullptr;
}

void install_record_listener(const record_listener* listener) { installed = listener; }

bool record_listened() { return installed != nullptr; }

void tell_record_line(const char* line) {
    if (installed != nullptr) installed->line(line);
}

void tell_program_ends(int exit_code) {
    if (installed != nullptr) installed->program_ends(exit_code);
}
