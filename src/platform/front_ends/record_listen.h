// A listener to the record of a game's turns: each line as the program
// writes it, whether or not a record file is open, and the program's end.
// A front end installs one to send the turns elsewhere (the hall's board
// publishes them); with none installed each call is one test of a pointer.
#pragma once

struct record_listener {
    // A line of the record, without its line feed: the header (its column
    // names) when a record file is opened, then one for each turn.
    void (*line)(const char* text);
    // The program ends with exit_code, before the front end closes; the
    // last line has been told.
    void (*program_ends)(int exit_code);
};

// From now until another is installed or the platform is reset; nullptr
// for none.
void install_record_listener(const record_listener* listener);
