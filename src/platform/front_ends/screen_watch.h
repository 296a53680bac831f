// A watcher of what the program shows and is given. The screen's reader
// (src/reader) installs one for its announcements; the platform calls
// nothing above it but through this, and with none installed each call is
// one test of a pointer.
#pragma once

#include <cstdint>

struct screen_watcher {
    // The program is about to wait: a look at what it has drawn. For a key
    // (waits_for_key) it has drawn all that is due at this instant, so a
    // key the watcher took can be answered now.
    void (*look)(bool waits_for_key);
    // A character of the console's text as the program writes or echoes
    // it, and a typed character taken back.
    void (*console_character)(uint8_t code);
    void (*console_erase)();
    // A key code arrives; true when the watcher takes it, and the program
    // never sees it. One taken while the program waits for a key ends that
    // wait's sleep (key_waiting) for a look, and the wait goes on.
    bool (*takes_key)(uint8_t code);
};

// From now until another is installed or the platform is reset; nullptr
// for none.
void install_screen_watcher(const screen_watcher* watcher);
const screen_watcher* installed_screen_watcher();

// Watchers beside the installed one, which only look and read (the hall's
// board reads the play screen while the announcer speaks it): any hook may
// be nullptr, and none of them is offered keys. Each looks after the
// installed one, in the order they were added, until removed or the
// platform is reset. At most extra_screen_watchers at once; false when full.
constexpr int extra_screen_watchers = 3;
bool add_screen_watcher(const screen_watcher* watcher);
void remove_screen_watcher(const screen_watcher* watcher);
