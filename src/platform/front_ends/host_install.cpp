#include <cstdio>
#include <cstdlib>

#include "platform/front_ends/host.h"
#include "platform/private/platform_internal.h"

namespace {
host* installed = nullptr;
uint16_t installed_keys = pc_keyboard_buffer_keys;
}  // namespace

void install_host(host* front_end) {
    installed = front_end;
    installed_keys = front_end != nullptr ? front_end->key_queue_keys() : pc_keyboard_buffer_keys;
}

uint16_t installed_key_queue_keys() { return installed_keys; }

host& current_host() {
    if (installed == nullptr) {
        // A programming error, never a user's: every executable installs
        // its front end before the program starts.
        std::fputs("kalvendrome: no front end installed\n", stderr);
        std::abort();
    }
    return *installed;
}
