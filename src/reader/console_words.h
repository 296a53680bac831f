// What the program writes on its console (the setup dialog, the report),
// as said: each line as it comes, a yes-or-no answer as "yes" or "no", a
// line that had a character taken back as it now stands.
#pragma once

#include <cstdint>

#include "reader/announcement.h"

void forget_console_words();

// From the screen's watcher: a character written or echoed, and a typed
// character taken back.
void console_character(uint8_t code);
void console_erase();

// Whether something was written since the words were last taken.
bool console_words_waiting();
// The words for what was written since, added to out.
void take_console_words(announcement& out);

// The warning minute's question, whose answer is a number.
inline constexpr char warning_question[] = "At how many minutes?";
