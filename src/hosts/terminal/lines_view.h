// The line rendition for screen readers and braille displays
// (KALVENDROME_GRAPHICS=lines, the default with --announce): no picture,
// each announcement on plain lines of its own as it is made, wrapped at
// word boundaries to the terminal's width. Nothing is ever written over:
// a reader that follows the terminal line by line reads each line once, as
// it comes. Both clocks come as a line at each turn and when the read key
// asks, never on a timer.
#pragma once

#include <string>

namespace terminal {

class lines_view {
public:
    // columns: the terminal's width now, asked for each announcement so
    // that a new size counts from the next line on.
    explicit lines_view(int (*columns)() = nullptr);

    // The bytes to write for an announcement.
    void say(const char* text, std::string& out);
    // The program ends: both clocks as they stood at the end, the mover's
    // "stopped" or "out of time", above where the shell goes on.
    void finish(std::string& out);

private:
    int width() const;

    int (*columns_)();
};

// text as lines of at most `columns` characters, each ended by a carriage
// return and a line feed, broken at blanks (a word longer than a line, at
// the line's end).
void wrap_at_words(const char* text, int columns, std::string& out);

// Whether KALVENDROME_GRAPHICS (forced, may be null) asks for the lines, or
// leaves the choice to --announce.
bool lines_chosen(const char* forced, bool announcing);

}  // namespace terminal
