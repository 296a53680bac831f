/*
 * Builds the text for the terminal in the caller's string and sends nothing itself. An
 * announcement, or the closing clocks line, goes through wrap_at_words with a width asked for
 * afresh each time. Widths count characters, not bytes, so UTF-8 text wraps by what is seen.
 */
#include "hosts/terminal/lines_view.h"

#include <cstring>

#include "hosts/terminal/terminal_device.h"
#include "reader/announcer.h"

namespace terminal {

namespace {

// Raw mode writes no carriage return of its own.
constexpr const char* new_line = "\r\n";
constexpr int usual_columns = 80;
constexpr size_t final_line_size = 512;

int terminal_columns() {
    // Zero stays if the size is not filled in, and width() then falls back to 80.
    int columns = 0, rows = 0, width_pixels = 0, height_pixels = 0;
    terminal_dimensions(columns, rows, width_pixels, height_pixels);
    return columns;
}

// A UTF-8 sequence's later bytes take no column of their own.
bool takes_a_column(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

size_t columns_of(const char* begin, const char* end) {
    size_t count = 0;
    for (const char* at = begin; at < end; ++at) count += takes_a_column(*at) ? 1 : 0;
    return count;
}

// Where a word too long for any line is cut: after `columns` characters.
const char* cut_after(const char* begin, const char* end, size_t columns) {
    size_t count = 0;
    for (const char* at = begin; at < end; ++at) {
        // The count rises only on a character's first byte, so a cut never splits a UTF-8
        // sequence.
        if (takes_a_column(*at) && count++ == columns) return at;
    }
    return end;
}

}  // namespace

lines_view::lines_view(int (*columns)()) : columns_(columns != nullptr ? columns : terminal_columns) {}

void lines_view::say(const char* text, std::string& out) { wrap_at_words(announcement_as_lines(text), width(), out); }

void lines_view::finish(std::string& out) {
    char line[final_line_size];
    if (final_clocks_line(line, sizeof line)) wrap_at_words(line, width(), out);
}

int lines_view::width() const {
    const int columns = columns_();
    return columns > 0 ? columns : usual_columns;
}

void wrap_at_words(const char* text, int columns, std::string& out) {
    // At least 1, since a cut after 0 characters would never advance and the loop below would not
    // end.
    const size_t width = columns > 0 ? static_cast<size_t>(columns) : 1;
    std::string line;
    size_t line_columns = 0;
    const auto end_line = [&] {
        out += line;
        out += new_line;
        line.clear();
        line_columns = 0;
    };
    const char* at = text;
    const char* const end = text + std::strlen(text);
    while (at < end) {
        while (at < end && *at == ' ') ++at;
        const char* word_end = at;
        while (word_end < end && *word_end != ' ') ++word_end;
        if (word_end == at) break;
        size_t word_columns = columns_of(at, word_end);
        // The 1 is the joining blank: at width 10, 5 + 1 + 5 = 11 puts the second word on a new
        // line.
        if (line_columns > 0 && line_columns + 1 + word_columns > width) end_line();
        while (word_columns > width) {
            // Longer than a line: as much as fits, the rest on the next.
            const char* cut = cut_after(at, word_end, width);
            // The line is empty here, as a word this long has just ended it, so writing straight
            // to out keeps the order. At width 4, ten letters go out as 4 and 4, and 2 stay to
            // share a line.
            out.append(at, cut);
            out += new_line;
            at = cut;
            word_columns = columns_of(at, word_end);
        }
        if (line_columns > 0) {
            line += ' ';
            ++line_columns;
        }
        line.append(at, word_end);
        line_columns += word_columns;
        at = word_end;
    }
    // Empty or all-blank text gives no line at all.
    if (line_columns > 0) end_line();
}

bool lines_chosen(const char* forced, bool announcing) {
    // Any other non-empty value turns the lines off, even when announcing.
    if (forced != nullptr && *forced != '\0') return std::strcmp(forced, "lines") == 0;
    return announcing;
}

}  // namespace terminal
