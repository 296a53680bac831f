/*
 * Passes what the program shows, and the keys it gets, to one installed watcher and a short list
 * of extra ones. Looks and console output go to the installed watcher first, then to the extras in
 * the order added. Keys are offered to the installed one alone; a key it takes during a key wait
 * leaves an answer due, until the next look for a key or a change of the wait settles it.
 */
#include "platform/front_ends/screen_watch.h"

#include "platform/private/platform_internal.h"

namespace {
const screen_watcher* installed = nullptr;
// The watchers beside it; all null while none is added, so each hook costs
// one more test.
const screen_watcher* extras[extra_screen_watchers] = {};
int extra_count = 0;
bool in_key_wait = false;
bool answer_due = false;
}  // namespace

void install_screen_watcher(const screen_watcher* watcher) {
    // The installed watcher's hooks are called without a test, so it must supply all of them; only
    // the extras may leave some null.
    installed = watcher;
    in_key_wait = false;
    answer_due = false;
}

const screen_watcher* installed_screen_watcher() { return installed; }

bool add_screen_watcher(const screen_watcher* watcher) {
    // Null is refused because the hook loops follow each entry up to extra_count without testing
    // it.
    if (watcher == nullptr || extra_count == extra_screen_watchers) return false;
    extras[extra_count++] = watcher;
    return true;
}

void remove_screen_watcher(const screen_watcher* watcher) {
    // Packs the remaining watchers to the front in their order; one added twice goes entirely, and
    // an unknown one changes nothing.
    int kept = 0;
    for (int index = 0; index < extra_count; ++index)
        if (extras[index] != watcher) extras[kept++] = extras[index];
    for (int index = kept; index < extra_count; ++index) extras[index] = nullptr;
    extra_count = kept;
}

void remove_screen_watchers() {
    while (extra_count > 0) remove_screen_watcher(extras[extra_count - 1]);
}

void watch_look(bool waits_for_key) {
    if (installed != nullptr) {
        // Cleared before the look, so that an answer falling due during it is not lost.
        if (waits_for_key) answer_due = false;
        installed->look(waits_for_key);
    }
    for (int index = 0; index < extra_count; ++index)
        if (extras[index]->look != nullptr) extras[index]->look(waits_for_key);
}

void watch_key_wait(bool waiting) {
    // Called at both ends of a wait, so an answer never carries over from one wait to the next.
    in_key_wait = waiting;
    answer_due = false;
}

bool watch_answer_due() { return answer_due; }

void watch_console_character(uint8_t code) {
    if (installed != nullptr) installed->console_character(code);
    for (int index = 0; index < extra_count; ++index)
        if (extras[index]->console_character != nullptr) extras[index]->console_character(code);
}

void watch_console_text(const char* text) {
    if (installed == nullptr && extra_count == 0) return;
    for (const char* at = text; *at != '\0'; ++at) watch_console_character(static_cast<uint8_t>(*at));
}

void watch_console_erase() {
    if (installed != nullptr) installed->console_erase();
    for (int index = 0; index < extra_count; ++index)
        if (extras[index]->console_erase != nullptr) extras[index]->console_erase();
}

bool watch_takes_key(uint8_t code) {
    if (installed == nullptr || !installed->takes_key(code)) return false;
    // Outside a key wait (a tone) the program looks again before its next
    // one: the answer waits for that.
    if (in_key_wait) answer_due = true;
    return true;
}
