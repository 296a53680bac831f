#include "hosts/terminal/text_view.h"

#include <algorithm>

#include "platform/front_ends/cp437_unicode.h"

namespace terminal {

namespace {

bool blank_cell(const text_cell& cell) {
    const bool no_glyph = cell.character == ' ' || cell.character == 0 || cell.character == 255;
    return no_glyph && (cell.attribute & 0x70) == 0;
}

int last_content_row(const pc_model& model) {
    for (int row = text_rows - 1; row >= 0; --row)
        for (int column = 0; column < text_columns; ++column)
            if (!blank_cell(model.cells[row * text_columns + column])) return row;
    return -1;
}

}  // namespace

pen text_attribute_pen(uint8_t attribute) {
    return {static_cast<int8_t>(attribute & 0x0F), static_cast<int8_t>((attribute >> 4) & 0x07),
            (attribute & blink_bit) != 0};
}

void text_view::begin(int anchor_row, int terminal_rows, int terminal_columns) {
    anchor_ = anchor_row;
    rows_ = std::max(terminal_rows, 1);
    columns_ = std::max(terminal_columns, 1);
    content_rows_ = 0;
    // The terminal's cells are its own colours until the view paints them.
    forget_shown();
}

void text_view::resize(int terminal_rows, int terminal_columns) {
    rows_ = std::max(terminal_rows, 1);
    columns_ = std::max(terminal_columns, 1);
    anchor_ = std::min(anchor_, rows_ - 1);
    // A view that followed its cursor down a short terminal shows as many
    // of its rows again as a taller one has room for.
    if (anchor_ < 0) anchor_ = std::min(0, rows_ - content_rows_);
    forget_shown();
}

void text_view::forget_shown() {
    for (shown_cell& cell : shown_) cell.known = false;
    cursor_state_known_ = false;
}

void text_view::scroll_terminal(int lines, screen_writer& writer) {
    writer.move_to(rows_ - 1, 0);
    writer.set_pen(default_pen);
    writer.put_raw(std::string(static_cast<size_t>(lines), '\n'));
    writer.cursor_now_at(rows_ - 1, 0);
    anchor_ -= lines;
}

void text_view::update(const pc_model& model, screen_writer& writer) {
    const int cursor_row = std::clamp<int>(model.cursor_row, 0, text_rows - 1);
    const int cursor_column = std::clamp<int>(model.cursor_column, 0, text_columns - 1);
    const int content_row = last_content_row(model);
    const int last_row = std::max(cursor_row, content_row);
    // A cursor at column 1 of an empty row has nothing on its row yet: the
    // next output may start there.
    content_rows_ = std::max(content_row + 1, cursor_row + (cursor_column > 0 ? 1 : 0));

    // Rows the model uses and the terminal has not shown yet come in at the
    // bottom, pushing older lines into the scrollback; the cursor's row is
    // always among the visible ones.
    const int wanted_bottom = std::min(last_row, cursor_row + rows_ - 1);
    if (anchor_ + wanted_bottom > rows_ - 1) scroll_terminal(anchor_ + wanted_bottom - (rows_ - 1), writer);
    if (anchor_ + cursor_row < 0) {
        anchor_ = -cursor_row;
        forget_shown();
    }

    // The rows in use are painted whole, blanks too, in the screen's own
    // colours: the terminal's may be anything (black on white is common).
    const int visible_columns = std::min(columns_, text_columns);
    // Below them, where the shell goes on, the terminal keeps its own.
    for (int row = std::max(0, -anchor_); row < content_rows_ && anchor_ + row < rows_; ++row) {
        for (int column = 0; column < visible_columns; ++column) {
            const text_cell& cell = model.cells[row * text_columns + column];
            shown_cell& shown = shown_[row * text_columns + column];
            if (shown.known && shown.character == cell.character && shown.attribute == cell.attribute) continue;
            writer.move_to(anchor_ + row, column);
            pen wanted = text_attribute_pen(cell.attribute);
            if (cell.character == ' ' || cell.character == 0) {
                // A blank shows only its paper; keep the ink and blink in use.
                wanted.ink = writer.current_pen().ink;
                wanted.blink = writer.current_pen().blink;
            }
            writer.set_pen(wanted);
            writer.put(cell.character == 0 ? U' ' : cp437_code_point(cell.character));
            shown = {cell.character, cell.attribute, true};
        }
    }

    const int cursor_terminal_row = anchor_ + cursor_row;
    const bool cursor_wanted =
        model.cursor_visible && cursor_terminal_row >= 0 && cursor_terminal_row < rows_ && cursor_column < columns_;
    if (cursor_wanted) writer.move_to(cursor_terminal_row, cursor_column);
    if (!cursor_state_known_ || cursor_wanted != cursor_shown_) {
        writer.put_raw(cursor_wanted ? "\x1b[?25h" : "\x1b[?25l");
        cursor_shown_ = cursor_wanted;
        cursor_state_known_ = true;
    }
}

int text_view::row_below() const { return anchor_ + content_rows_; }

int row_after_line(int row, int column, int length, int terminal_rows, int terminal_columns) {
    // A line that fills its last row exactly leaves the cursor there, its
    // wrap pending: the new line is then the only step down.
    const int width = std::max(terminal_columns, 1);
    const int rows_spanned = std::max((column - 1 + length + width - 1) / width, 1);
    return std::min(row + rows_spanned, terminal_rows);
}

int text_view::park(screen_writer& writer) {
    const int row = row_below();
    if (row > rows_ - 1) {
        scroll_terminal(row - (rows_ - 1), writer);
        return rows_ - 1;
    }
    writer.move_to(row, 0);
    return row;
}

void text_view::park_sequence(std::string& out) const {
    const int row = row_below();
    const int on_screen = std::clamp(row, 0, rows_ - 1);
    out += "\x1b[0m\x1b[" + std::to_string(on_screen + 1) + ";1H";
    if (row > on_screen) out += std::string(static_cast<size_t>(row - on_screen), '\n');
}

}  // namespace terminal
