// The key queue's two ends: front ends push what is typed, the keyboard
// services take it, a code at a time.
#include "platform/front_ends/host.h"
#include "platform/private/platform_internal.h"

namespace {

void queue_code(key_queue& keys, uint8_t code, bool pair_start) {
    const int at = (keys.head + keys.count) % key_queue::capacity;
    keys.codes[at] = code;
    keys.pair_start[at] = pair_start;
    ++keys.count;
}

}  // namespace

void push_key(uint8_t code) {
    key_queue& keys = pc().keys;
    // A full queue drops the key, as the BIOS does when its buffer is full.
    if (keys.key_count >= installed_key_queue_keys() || keys.count >= key_queue::capacity) return;
    // A watcher's key (the read key of announcements) never reaches the program.
    if (watch_takes_key(code)) return;
    queue_code(keys, code, false);
    ++keys.key_count;
}

void push_extended_key(uint8_t scan_code) {
    key_queue& keys = pc().keys;
    // Both codes or neither, so a full queue never leaves half a key.
    if (keys.key_count >= installed_key_queue_keys() || keys.count + 2 > key_queue::capacity) return;
    queue_code(keys, 0, true);
    queue_code(keys, scan_code, false);
    ++keys.key_count;
}

bool push_pc_key(pc_key key, uint8_t modifiers) {
    const pc_code given = pc_code_for(key, modifiers);
    if (given.what == pc_code::kind::code) push_key(given.value);
    if (given.what == pc_code::kind::extended) push_extended_key(given.value);
    return given.what != pc_code::kind::none;
}

bool push_typed_character(char32_t character) {
    const int typed = pc_code_for_typed(character);
    if (typed < 0) return false;
    push_key(static_cast<uint8_t>(typed));
    return true;
}

void end_input() { pc().input_ended = true; }

bool key_queued() { return pc().keys.count > 0 || pc().input_ended; }

// The watcher's answer ends a key wait's sleep as a key would, so that it
// can be given at once; the program's own wait goes on.
bool key_waiting() { return key_queued() || watch_answer_due(); }

uint8_t pop_key_code() {
    key_queue& keys = pc().keys;
    const uint8_t code = keys.codes[keys.head];
    // An extended key leaves the keys with its second code.
    if (!keys.pair_start[keys.head]) --keys.key_count;
    keys.head = static_cast<uint16_t>((keys.head + 1) % key_queue::capacity);
    --keys.count;
    return code;
}
