// The keyboard services, and the rule that keeps a polling clock cheap:
// key_available may sleep only when nothing happened since the previous
// poll, and then only until a key arrives or the next whole second starts.
#include <csignal>
#include <cstdint>
#include <cstdio>

#include "platform/front_ends/host.h"
#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

namespace {

// How long one blocking read asks the front end to wait before asking again.
constexpr int64_t key_wait_slice_ms = 3600 * 1000;

bool active_since_poll = true;
uint32_t version_at_poll = 0;
uint32_t presented_version = 0;
// Whether the last code taken was a key of the queue, not the Esc that
// ended input gives.
bool last_key_typed = true;

int64_t floor_div(int64_t value, int64_t divisor) {
    int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

// Sleeps until deadline_ms or a key. A key the screen's watcher takes
// ends the sleep only to let it answer at once (the screen shows all that
// is due before the deadline); the sleep then goes on, so the program sees
// nothing and keeps its timing. At the deadline the program has a second
// to draw first: its next look answers.
void sleep_for_key(host& front_end, int64_t deadline_ms) {
    watch_key_wait(true);
    for (;;) {
        front_end.wait_until(deadline_ms, true);
        if (!watch_answer_due() || front_end.monotonic_ms() >= deadline_ms) break;
        watch_look(true);
        if (key_queued()) break;
    }
    watch_key_wait(false);
}

}  // namespace

void note_activity() { active_since_poll = true; }

void reset_keyboard_state() {
    active_since_poll = true;
    version_at_poll = 0;
    presented_version = 0;
    last_key_typed = true;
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
    watch_look(true);
    host& front_end = current_host();
    while (!key_queued()) {
        present_if_changed();
        sleep_for_key(front_end, front_end.monotonic_ms() + key_wait_slice_ms);
    }
    // Once input has ended for good every read is Esc, so the program
    // leaves through its own paths instead of waiting for ever.
    last_key_typed = pc().keys.count > 0;
    uint8_t code = last_key_typed ? pop_key_code() : esc_key_code;
    note_activity();
    front_end.key_taken(code);
    return code;
}

uint8_t read_key() { return take_key_code(); }

int16_t extended_key_waiting() {
    const key_queue& keys = pc().keys;
    if (keys.count < 2 || !keys.pair_start[keys.head]) return -1;
    return keys.codes[(keys.head + 1) % key_queue::capacity];
}

void signals_end_the_game() { current_host().signals_end_the_game(); }

const char* how_input_ended() {
    if (last_key_typed) return nullptr;
    switch (const int signal_number = current_host().ending_signal()) {
    case 0: return "input_ended";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: {
        static char name[24];
        std::snprintf(name, sizeof name, "signal %d", signal_number);
        return name;
    }
    }
}

int16_t key_available() {
    watch_look(true);
    if (key_queued()) return 1;
    present_if_changed();
    host& front_end = current_host();
    bool drew = pc().screen_version != version_at_poll;
    if (active_since_poll || drew) {
        // Right after the program drew, sounded or waited: one pass must
        // follow at once, as the busy loop it stands for would make it.
        sleep_for_key(front_end, front_end.monotonic_ms());
    } else {
        int64_t now_ms = front_end.monotonic_ms();
        int64_t next_second_ms = (floor_div(now_ms, 1000) + 1) * 1000;
        sleep_for_key(front_end, next_second_ms);
    }
    active_since_poll = false;
    version_at_poll = pc().screen_version;
    return key_queued() ? 1 : 0;
}
