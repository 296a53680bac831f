// The keyboard services, and the rule that keeps a polling clock cheap:
// key_available may sleep only when nothing happened since the previous
// poll, and then only until a key arrives or the next whole second starts.
#include <cstdint>

#include "platform/front_ends/host.h"
#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

namespace {

constexpr uint8_t esc_code = 27;
// How long one blocking read asks the front end to wait before asking again.
constexpr int64_t key_wait_slice_ms = 3600 * 1000;

bool active_since_poll = true;
uint32_t version_at_poll = 0;
uint32_t presented_version = 0;

int64_t floor_div(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

}  // namespace

void note_activity() { active_since_poll = true; }

void reset_keyboard_state() {
    active_since_poll = true;
    version_at_poll = 0;
    presented_version = 0;
}

void present_if_changed() {
    // Calling the front end only on a change keeps a waiting clock from doing
    // any work at all.
    const pc_model& model = pc();
    if (model.screen_version != presented_version) {
        presented_version = model.screen_version;
        current_host().present(model);
    }
}

uint8_t take_key_code() {
    watch_look();
    host& front_end = current_host();
    while (!key_waiting()) {
        present_if_changed();
        front_end.wait_until(front_end.monotonic_ms() + key_wait_slice_ms, true);
    }
    // Once input has ended for good every read is Esc, so the program
    // leaves through its own paths instead of waiting for ever.
    uint8_t code = pc().keys.count > 0 ? pop_key_code() : esc_code;
    note_activity();
    front_end.key_taken(code);
    return code;
}

uint8_t read_key() { return take_key_code(); }

void signals_end_the_game() { current_host().signals_end_the_game(); }

int16_t key_available() {
    watch_look();
    if (key_waiting()) return 1;
    present_if_changed();
    host& front_end = current_host();
    bool drew = pc().screen_version != version_at_poll;
    if (active_since_poll || drew) {
        // Right after the program drew, sounded or waited: one pass must
        // follow at once, as the busy loop it stands for would make it.
        front_end.wait_until(front_end.monotonic_ms(), true);
    } else {
        int64_t now_ms = front_end.monotonic_ms();
        int64_t next_second_ms = (floor_div(now_ms, 1000) + 1) * 1000;
        front_end.wait_until(next_second_ms, true);
    }
    active_since_poll = false;
    version_at_poll = pc().screen_version;
    return key_waiting() ? 1 : 0;
}
