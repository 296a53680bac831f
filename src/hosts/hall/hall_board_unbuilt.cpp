// A build without libmosquitto's headers: --hall is read, and refused here.
#include <cstdio>

#include "hosts/hall/hall_board.h"

bool hall_board_built() { return false; }

bool prepare_hall_board(const hall_options&, const program_options&, int& exit_code, char* message,
                        size_t message_size) {
    std::snprintf(message, message_size,
                  "--hall: this build cannot reach a hall (libmosquitto-dev was missing when it was built; "
                  "make hall builds with it)");
    exit_code = exit_hall_unavailable;
    return false;
}

void begin_hall_board() {}
