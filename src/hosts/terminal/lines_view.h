// The line rendition for screen readers and braille displays
// (KALVENDROME_GRAPHICS=lines, the default with --announce): no picture,
// each announcement on a plain line of its own as it is made, and both
// clocks on the last line. Nothing else on the screen moves, so a reader
// that follows the terminal line by line reads exactly what is said.
#pragma once

#include <string>

#include "platform/front_ends/pc_model.h"

namespace terminal {

class lines_view {
public:
    // The bytes to write for an announcement: the status line makes way
    // for it and comes back below it.
    void say(const char* text, std::string& out);
    // The status line again when what it says has changed (or always).
    void update(std::string& out, bool always = false);
    // The program ends: the status line stays, the shell starts below it.
    void finish(std::string& out);

private:
    void write_status(std::string& out);

    std::string status_;
};

// Whether KALVENDROME_GRAPHICS (forced, may be null) asks for the lines, or
// leaves the choice to --announce.
bool lines_chosen(const char* forced, bool announcing);

}  // namespace terminal
