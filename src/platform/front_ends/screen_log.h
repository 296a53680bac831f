// The event log's "screen" line, shared by every front end that keeps the
// log: what the graphics screen says, whenever that changes.
#pragma once

#include <string>

// A text as the event log and the simulator's scripts write it: in double
// quotes, with backslash escapes for the quote, the backslash and what is
// not printable.
void append_quoted(std::string& out, const char* text);

struct screen_log {
    std::string logged;  // the texts of the last line written

    // The line's words after the time, "screen" and then each text as
    // X,BASELINE,COLOUR "TEXT" (its first character's origin and baseline,
    // escapes as in the simulator's scripts), top to bottom; true when they
    // differ from the last line's, which they then become.
    bool take_line(std::string& line);
    // A mode change: the next graphics screen gets a line of its own.
    void forget() { logged.clear(); }
};
