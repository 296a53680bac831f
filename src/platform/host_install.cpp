#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/platform_internal.h"
#include "platform/screen_texts.h"

namespace {
host* installed = nullptr;
uint16_t queue_keys = pc_keyboard_buffer_keys;

void queue_code(key_queue& keys, uint8_t code, bool pair_start) {
    const int at = (keys.head + keys.count) % key_queue::capacity;
    keys.codes[at] = code;
    keys.pair_start[at] = pair_start;
    ++keys.count;
}
}

void install_host(host* front_end) {
    installed = front_end;
    queue_keys = front_end != nullptr ? front_end->key_queue_keys() : pc_keyboard_buffer_keys;
}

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
    if (keys.key_count >= queue_keys || keys.count >= key_queue::capacity) return;
    queue_code(keys, code, false);
    ++keys.key_count;
}

void push_extended_key(uint8_t scan_code) {
    key_queue& keys = pc().keys;
    // Both codes or neither, so a full queue never leaves half a key.
    if (keys.key_count >= queue_keys || keys.count + 2 > key_queue::capacity) return;
    queue_code(keys, 0, true);
    queue_code(keys, scan_code, false);
    ++keys.key_count;
}

void end_input() { pc().input_ended = true; }

void reset_platform() {
    reset_pc_model();
    reset_keyboard_state();
    reset_random_state();
    reset_screen_texts();
}
