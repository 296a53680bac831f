// What a board tells its hall, worked out on the clock's own thread from
// what the platform shows the watchers: the state at each change and at
// least every 10 s while a clock runs, and each line of the record as a
// turn. Each message goes to the front end's outlet, which sends it on
// without waiting (the native link's thread, the browser's page).
#pragma once

#include <string>

#include "hosts/hall/board_messages.h"

struct board_outlet {
    void (*state)(const std::string& message);
    void (*turn)(const std::string& message);
    // The program ends: its last state has gone to state().
    void (*program_ends)();
};

// Once the front end is installed: the screen's watcher and the record's
// listener, until the program ends.
void begin_board_report(const board_identity& who, const game_settings& rules, const board_outlet& outlet);
