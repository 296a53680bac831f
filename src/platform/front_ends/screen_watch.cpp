#include "platform/front_ends/screen_watch.h"

#include "platform/private/platform_internal.h"

namespace {
const screen_watcher* installed = nullptr;
bool in_key_wait = false;
bool answer_due = false;
}  // namespace

void install_screen_watcher(const screen_watcher* watcher) {
    installed = watcher;
    in_key_wait = false;
    answer_due = false;
}

const screen_watcher* installed_screen_watcher() { return installed; }

void watch_look(bool waits_for_key) {
    if (installed == nullptr) return;
    if (waits_for_key) answer_due = false;
    installed->look(waits_for_key);
}

void watch_key_wait(bool waiting) {
    in_key_wait = waiting;
    answer_due = false;
}

bool watch_answer_due() { return answer_due; }

void watch_console_text(const char* text) {
    if (installed == nullptr) return;
    for (const char* at = text; *at != '\0'; ++at) installed->console_character(static_cast<uint8_t>(*at));
}

void watch_console_character(uint8_t code) {
    if (installed != nullptr) installed->console_character(code);
}

void watch_console_erase() {
    if (installed != nullptr) installed->console_erase();
}

bool watch_takes_key(uint8_t code) {
    if (installed == nullptr || !installed->takes_key(code)) return false;
    // Outside a key wait (a tone) the program looks again before its next
    // one: the answer waits for that.
    if (in_key_wait) answer_due = true;
    return true;
}
