#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/platform_internal.h"
#include "platform/screen_texts.h"

namespace {
host* installed = nullptr;
}

void install_host(host* front_end) { installed = front_end; }

host& current_host() {
    if (installed == nullptr) {
        // A programming error, never a user's: every executable installs
        // its host before the program starts.
        std::fputs("kalvendrome: no front end installed\n", stderr);
        std::abort();
    }
    return *installed;
}

void push_key(uint8_t code) {
    key_queue& keys = pc().keys;
    // A full queue drops the key, as the BIOS does when its buffer is full.
    if (keys.count >= key_queue::capacity) return;
    keys.codes[(keys.head + keys.count) % key_queue::capacity] = code;
    ++keys.count;
}

void push_extended_key(uint8_t scan_code) {
    // Both codes or neither, so a full queue never leaves half a key.
    if (pc().keys.count + 2 > key_queue::capacity) return;
    push_key(0);
    push_key(scan_code);
}

void end_input() { pc().input_ended = true; }

void reset_platform() {
    reset_pc_model();
    reset_keyboard_state();
    reset_random_state();
    reset_screen_texts();
}
