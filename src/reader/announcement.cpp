/*
 * Builds one bounded text out of parts, with length marking where the next part goes, so it must
 * start at zero. add_line tidies a raw line and passes it to add, which separates it from what is
 * already there. The last part gets its full stop from end_sentence.
 */
#include "reader/announcement.h"

#include <cstdio>

#include "reader/time_words.h"

void add(announcement& out, const char* part, bool flowing) {
    if (part[0] == '\0' || out.length + 1 >= sizeof out.text) return;
    if (out.length > 0) {
        const char last = out.text[out.length - 1];
        const bool goes_on = flowing && part[0] >= 'a' && part[0] <= 'z';
        const bool ended = goes_on || last == '.' || last == '?' || last == '!' || last == ':';
        const int written =
            std::snprintf(out.text + out.length, sizeof out.text - out.length, "%s", ended ? " " : ". ");
        if (written > 0) out.length += static_cast<size_t>(written);
    }
    const int written = std::snprintf(out.text + out.length, sizeof out.text - out.length, "%s", part);
    if (written > 0) out.length += static_cast<size_t>(written);
    // snprintf returns the length the whole part needed, even when cut: 500 held plus 40 gives
    // 540, set back to 511, the terminator's place.
    if (out.length >= sizeof out.text) out.length = sizeof out.text - 1;
}

void add_line(announcement& out, const char* begin, const char* end) {
    char line[announcement_size];
    size_t length = 0;
    bool blank = false;
    for (const char* at = begin; at < end; ++at) {
        // Unsigned, or bytes above 127 could turn negative and pass for blanks.
        const unsigned char code = static_cast<unsigned char>(*at);
        if (code <= ' ') {
            // Only remembered until the next visible character, so blanks at either end vanish.
            blank = length > 0;
            continue;
        }
        if (blank && length + 1 < sizeof line) line[length++] = ' ';
        blank = false;
        if (length + 1 < sizeof line) line[length++] = static_cast<char>(code);
    }
    line[length] = '\0';
    char heard[announcement_size];
    plurals_as_heard(line, heard, sizeof heard);
    add(out, heard, true);
}

void end_sentence(announcement& out) {
    if (out.length == 0 || out.length + 1 >= sizeof out.text) return;
    out.text[out.length++] = '.';
    out.text[out.length] = '\0';
}
