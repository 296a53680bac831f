/*
 * Writes the graphics screen's texts as one log line and hands it out only when it differs from
 * the line before.
 */
#include "platform/front_ends/screen_log.h"

#include "platform/front_ends/screen_texts.h"

void append_quoted(std::string& out, const char* text) {
    out += '"';
    for (const char* at = text; *at != '\0'; ++at) {
        const unsigned char code = static_cast<unsigned char>(*at);
        if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code < 32 || code > 126) {
            static constexpr char digits[] = "0123456789abcdef";
            // Two hex digits, high half first: code 0x9b becomes \x9b.
            out += "\\x";
            out += digits[code >> 4];
            out += digits[code & 15];
        } else {
            out += static_cast<char>(code);
        }
    }
    out += '"';
}

bool screen_log::take_line(std::string& line) {
    // Static keeps 256 runs of about 100 bytes each off the stack; each call overwrites them, so
    // two calls must not overlap.
    static screen_text_run runs[screen_texts::capacity];
    const int count = screen_text_runs(shown_texts(), runs, screen_texts::capacity);
    std::string texts;
    for (int index = 0; index < count; ++index) {
        const screen_text_run& run = runs[index];
        texts += ' ' + std::to_string(run.origin_x) + ',' + std::to_string(run.baseline) + ',' +
                 std::to_string(run.colour) + ' ';
        append_quoted(texts, run.text);
    }
    // Positions and colours are part of the compared string, so a text that merely moves counts as
    // a change.
    if (texts == logged) return false;
    logged = texts;
    line = "screen" + texts;
    return true;
}
