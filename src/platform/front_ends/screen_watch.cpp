#include "platform/front_ends/screen_watch.h"

#include "platform/private/platform_internal.h"

namespace {
const screen_watcher* installed = nullptr;
}  // namespace

void install_screen_watcher(const screen_watcher* watcher) { installed = watcher; }

const screen_watcher* installed_screen_watcher() { return installed; }

void watch_look() {
    if (installed != nullptr) installed->look();
}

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

bool watch_takes_key(uint8_t code) { return installed != nullptr && installed->takes_key(code); }
