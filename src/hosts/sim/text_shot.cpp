/*
 * Turns the character codes of the text cells into UTF-8 lines, leaving out everything else a cell
 * holds.
 */
#include "hosts/sim/text_shot.h"

#include "platform/front_ends/cp437_unicode.h"

std::string text_screen_text(const pc_model& model) {
    std::string out;
    for (int row = 0; row < text_rows; ++row) {
        const text_cell* cells = model.cells + row * text_columns;
        int length = text_columns;
        // Code 0 shows as a blank, so it is trimmed like one.
        while (length > 0 && (cells[length - 1].character == ' ' || cells[length - 1].character == 0)) --length;
        for (int column = 0; column < length; ++column) {
            uint8_t code = cells[column].character;
            // Inside a row a 0 still takes its column: the codes 'A', 0, 'B' give "A B".
            append_utf8(out, code == 0 ? U' ' : cp437_code_point(code));
        }
        out += '\n';
    }
    return out;
}
