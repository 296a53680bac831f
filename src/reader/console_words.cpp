#include "reader/console_words.h"

#include <cstring>

#include "platform/front_ends/pc_model.h"

namespace {

constexpr size_t console_text_size = 1024;

struct console_state {
    // What the console was given since the words were last taken, as
    // written.
    char text[console_text_size];
    size_t length;
    bool erased;  // a typed character was taken back
    // The last line said asks yes or no: the next line is its answer.
    bool yes_or_no_asked;
};

console_state state;

void row_text(int row, char* text, size_t size) {
    size_t length = 0;
    for (int column = 0; column < text_columns && length + 1 < size; ++column)
        text[length++] = static_cast<char>(pc().cells[row * text_columns + column].character);
    text[length] = '\0';
}

// A question other than the warning minute's is answered by one key: y or
// Y is yes, any other no (an answer that is no character, such as Enter,
// echoes nothing and leaves the line empty).
bool asks_yes_or_no(const char* begin, const char* end) {
    while (end > begin && static_cast<unsigned char>(end[-1]) <= ' ') --end;
    if (end == begin || end[-1] != '?') return false;
    const size_t length = static_cast<size_t>(end - begin);
    const size_t question_length = sizeof warning_question - 1;
    return length < question_length || std::strncmp(end - question_length, warning_question, question_length) != 0;
}

bool answers_yes(const char* begin, const char* end) {
    char answer = '\0';
    for (const char* at = begin; at < end; ++at) {
        if (static_cast<unsigned char>(*at) <= ' ') continue;
        if (answer != '\0') return false;
        answer = *at;
    }
    return answer == 'y' || answer == 'Y';
}

void take_line(announcement& out, const char* begin, const char* end) {
    if (state.yes_or_no_asked) {
        state.yes_or_no_asked = false;
        add(out, answers_yes(begin, end) ? "yes" : "no");
        return;
    }
    add_line(out, begin, end);
    for (const char* at = begin; at < end; ++at) {
        if (static_cast<unsigned char>(*at) > ' ') {
            state.yes_or_no_asked = asks_yes_or_no(begin, end);
            break;
        }
    }
}

}  // namespace

void forget_console_words() { state = console_state{}; }

void console_character(uint8_t code) {
    if (state.length + 1 >= sizeof state.text) return;
    state.text[state.length++] = static_cast<char>(code);
}

void console_erase() {
    if (state.length > 0 && state.text[state.length - 1] != '\n')
        --state.length;
    else
        state.erased = true;
}

bool console_words_waiting() { return state.length > 0 || state.erased; }

void take_console_words(announcement& out) {
    if (state.erased) {
        // What the line holds now, prompt and answer, says what was taken back.
        char row[text_columns + 1];
        row_text(pc().cursor_row, row, sizeof row);
        add_line(out, row, row + std::strlen(row));
    } else {
        const char* line = state.text;
        const char* end = state.text + state.length;
        for (const char* at = line; at <= end; ++at) {
            if (at == end || *at == '\n' || *at == '\r') {
                // The empty rest after a line's end is no line; an answer
                // that left its line empty is one.
                if (at > line || (at < end && state.yes_or_no_asked)) take_line(out, line, at);
                line = at + 1;
            }
        }
    }
    state.length = 0;
    state.erased = false;
}
