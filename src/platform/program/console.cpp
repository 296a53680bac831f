// The 80x25 text console: console_print and standard output as they land
// on the text screen, the line input, the echoed key, the cursor.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/front_ends/host.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/private/platform_internal.h"
#include "platform/program/services.h"

namespace {

constexpr size_t print_buffer_size = 1024;
constexpr size_t line_buffer_size = 256;
constexpr uint8_t enter_code = 13;
constexpr uint8_t back_space_code = 8;

text_cell& cell_at(int row, int column) { return pc().cells[row * text_columns + column]; }

void scroll_up() {
    pc_model& model = pc();
    std::memmove(model.cells, model.cells + text_columns, sizeof(text_cell) * text_columns * (text_rows - 1));
    for (int column = 0; column < text_columns; ++column)
        cell_at(text_rows - 1, column) = {' ', default_text_attribute};
}

void next_row() {
    pc_model& model = pc();
    if (model.cursor_row >= text_rows - 1) {
        scroll_up();
        model.cursor_row = text_rows - 1;
    } else {
        ++model.cursor_row;
    }
}

// After a character: on one column, and past column 80 on at column 1 of
// the next row.
void advance_cursor() {
    pc_model& model = pc();
    if (++model.cursor_column >= text_columns) {
        model.cursor_column = 0;
        next_row();
    }
}

void write_console_text(const char* text) {
    watch_console_text(text);
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n') {
            console_line_feed();
        } else if (*at == '\r') {
            pc().cursor_column = 0;
            mark_screen_changed();
        } else {
            console_put_character(static_cast<uint8_t>(*at), pc().text_attribute);
        }
    }
}

void write_stdout_on_screen(const char* text) {
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at == '\n')
            console_new_line();
        else if (*at == '\r')
            pc().cursor_column = 0;
        else
            console_keep_attribute_put(static_cast<uint8_t>(*at));
    }
}

}  // namespace

void console_put_character(uint8_t character, uint8_t attribute) {
    pc_model& model = pc();
    cell_at(model.cursor_row, model.cursor_column) = {character, attribute};
    advance_cursor();
    mark_screen_changed();
}

void console_keep_attribute_put(uint8_t character) {
    pc_model& model = pc();
    cell_at(model.cursor_row, model.cursor_column).character = character;
    advance_cursor();
    mark_screen_changed();
}

void console_line_feed() {
    next_row();
    mark_screen_changed();
}

void console_new_line() {
    pc().cursor_column = 0;
    next_row();
    mark_screen_changed();
}

void console_back_space() {
    pc_model& model = pc();
    if (model.cursor_column > 0) {
        --model.cursor_column;
    } else if (model.cursor_row > 0) {
        --model.cursor_row;
        model.cursor_column = text_columns - 1;
    }
    cell_at(model.cursor_row, model.cursor_column).character = ' ';
    mark_screen_changed();
}

void console_print(const char* format, ...) {
    char text[print_buffer_size];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    write_console_text(text);
}

void print_stdout(const char* format, ...) {
    char text[print_buffer_size];
    va_list values;
    va_start(values, format);
    int length = std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    if (length < 0) return;
    watch_console_text(text);
    size_t stored = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
    host& front_end = current_host();
    front_end.write_stdout(text, stored);
    if (front_end.stdout_on_screen()) write_stdout_on_screen(text);
}

void clear_console() {
    pc_model& model = pc();
    for (text_cell& cell : model.cells) cell = {' ', model.text_attribute};
    model.cursor_row = 0;
    model.cursor_column = 0;
    note_console_cleared();
    mark_screen_changed();
}

void set_text_colour(int16_t colour) {
    pc_model& model = pc();
    // Ink and blink change; the paper stays as it is.
    model.text_attribute = static_cast<uint8_t>((model.text_attribute & 0x70) | (colour & 0x8F));
}

void hide_cursor() {
    pc().cursor_visible = false;
    mark_screen_changed();
}

void read_line(char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    // Never more than the caller's buffer holds: a further character is
    // refused and not echoed.
    size_t room = size - 1 < line_buffer_size - 1 ? size - 1 : line_buffer_size - 1;
    char line[line_buffer_size];
    size_t length = 0;
    for (;;) {
        // At the end of input nothing is stored; the buffer keeps what it had.
        if (pc().keys.count == 0 && pc().input_ended) return;
        uint8_t code = take_key_code();
        if (code == 0) {
            // An extended key edits nothing here; its second code goes with it.
            if (pc().keys.count > 0) take_key_code();
            continue;
        }
        if (code == enter_code) break;
        if (code == back_space_code) {
            if (length > 0) {
                --length;
                console_back_space();
                watch_console_erase();
            }
            continue;
        }
        if (code < 32 || code == 127) continue;
        if (length >= room) continue;
        line[length++] = static_cast<char>(code);
        console_keep_attribute_put(code);
        watch_console_character(code);
    }
    std::memcpy(buffer, line, length);
    buffer[length] = '\0';
    console_new_line();
    watch_console_character('\n');
}

uint8_t read_key_echo() {
    uint8_t code = take_key_code();
    // Control codes echo as a blank cell; the cursor moves on either way.
    bool printable = code >= 32 && code != 127;
    console_put_character(printable ? code : ' ', pc().text_attribute);
    // The echo is the whole answer: what is printed next is said apart.
    if (printable) {
        watch_console_character(code);
        watch_console_character('\n');
    }
    return code;
}
