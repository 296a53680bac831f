// How much the announcements say during play. Before play (the title, the
// setup dialog) and at the end (the report) every level says all of it.
#pragma once

#include <cstdint>

enum class announcement_level : uint8_t {
    // Each turn with the mover's time, the last ten seconds, the flag, the
    // pause and the end: for fast games.
    brief,
    // Also the move number, the whole minutes near the end and every ten
    // seconds of the last minute.
    normal,
    // Also the waiting player's time at each turn and the time a turn
    // earned.
    full,
};
