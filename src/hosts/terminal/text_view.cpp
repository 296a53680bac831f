#include "hosts/terminal/text_view.h"

#include <algorithm>
#include <iterator>

#include "platform/front_ends/cp437_unicode.h"

namespace terminal {

namespace {

// Paper makes a blank count as content: a space with attribute 0x17 has paper 1 and is not blank,
// while one with 0x07 is.
bool blank_cell(const text_cell& cell) {
    const bool no_glyph = cell.character == ' ' || cell.character == 0 || cell.character == 255;
    return no_glyph && (cell.attribute & 0x70) == 0;
}

bool blank_row(const pc_model& model, int row) {
    for (int column = 0; column < text_columns; ++column)
        if (!blank_cell(model.cells[row * text_columns + column])) return false;
    return true;
}

int last_content_row(const pc_model& model) {
    for (int row = text_rows - 1; row >= 0; --row)
        if (!blank_row(model, row)) return row;
    return -1;
}

struct blank_run {
    int first;
    int length;
    int kept;
};

// The run that gives up a row next: the longest, the lowest of equals,
// while one has more than a row left; then a run of one, from the bottom.
blank_run* next_to_shorten(blank_run* runs, int count) {
    blank_run* longest = nullptr;
    for (int index = 0; index < count; ++index)
        if (runs[index].kept > 0 && (longest == nullptr || runs[index].kept >= longest->kept)) longest = &runs[index];
    return longest;
}

// The runs of blank rows above last_row, the cursor's row not among them.
int blank_runs(const pc_model& model, int last_row, int cursor_row, blank_run* runs) {
    int count = 0;
    for (int row = 0; row <= last_row; ++row) {
        if (row == cursor_row || !blank_row(model, row)) continue;
        if (count == 0 || runs[count - 1].first + runs[count - 1].length != row) runs[count++] = {row, 0, 0};
        runs[count - 1].kept = ++runs[count - 1].length;
    }
    return count;
}

}  // namespace

// A terminal too short for the rows in use leaves out blank ones, so the
// texts stay on it (the setup dialog's twelve new lines before its start
// prompt are most of its height): the longer gaps shrink first, and each
// keeps a row while any other has more. The cursor's row stays.
void text_view::leave_out_rows(const pc_model& model, int last_row, int cursor_row) {
    bool left_out[text_rows] = {};
    if (last_row + 1 > rows_) {
        blank_run runs[text_rows];
        const int count = blank_runs(model, last_row, cursor_row, runs);
        for (int excess = last_row + 1 - rows_; excess > 0; --excess) {
            blank_run* run = next_to_shorten(runs, count);
            if (run == nullptr) break;
            --run->kept;
        }
        for (int index = 0; index < count; ++index)
            for (int row = runs[index].first + runs[index].kept; row < runs[index].first + runs[index].length; ++row)
                left_out[row] = true;
    }
    if (std::equal(left_out, left_out + text_rows, left_out_)) return;
    // Rows moved: everything is drawn again where it now stands.
    std::copy(left_out, left_out + text_rows, left_out_);
    for (int row = 0; row < text_rows; ++row)
        left_out_above_[row + 1] = left_out_above_[row] + (left_out_[row] ? 1 : 0);
    forget_shown();
}

namespace {}  // namespace

pen text_attribute_pen(uint8_t attribute) {
    return {static_cast<int8_t>(attribute & 0x0F), static_cast<int8_t>((attribute >> 4) & 0x07),
            (attribute & blink_bit) != 0};
}

void text_view::begin(int anchor_row, int terminal_rows, int terminal_columns) {
    anchor_ = anchor_row;
    rows_ = std::max(terminal_rows, 1);
    columns_ = std::max(terminal_columns, 1);
    content_rows_ = 0;
    std::fill(std::begin(left_out_), std::end(left_out_), false);
    std::fill(std::begin(left_out_above_), std::end(left_out_above_), 0);
    // The terminal's cells are its own colours until the view paints them.
    forget_shown();
}

void text_view::resize(int terminal_rows, int terminal_columns) {
    rows_ = std::max(terminal_rows, 1);
    columns_ = std::max(terminal_columns, 1);
    anchor_ = std::min(anchor_, rows_ - 1);
    // A view that followed its cursor down a short terminal shows as many
    // of its rows again as a taller one has room for.
    if (anchor_ < 0) anchor_ = std::min(0, rows_ - view_row(content_rows_));
    forget_shown();
}

void text_view::forget_shown() {
    for (shown_cell& cell : shown_) cell.known = false;
    cursor_state_known_ = false;
}

// Line feeds on the bottom row push the screen up. The default pen is set first so that new rows
// do not come in with a coloured paper. shown_ goes by model row and so stays valid while the
// anchor moves with the lines.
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
    leave_out_rows(model, last_row, cursor_row);

    // Rows the model uses and the terminal has not shown yet come in at the
    // bottom, pushing older lines into the scrollback; the cursor's row is
    // always among the visible ones.
    const int cursor_view_row = view_row(cursor_row);
    const int wanted_bottom = std::min(view_row(last_row), cursor_view_row + rows_ - 1);
    if (anchor_ + wanted_bottom > rows_ - 1) scroll_terminal(anchor_ + wanted_bottom - (rows_ - 1), writer);
    if (anchor_ + cursor_view_row < 0) {
        anchor_ = -cursor_view_row;
        forget_shown();
    }
    paint(model, writer);

    const int cursor_terminal_row = anchor_ + cursor_view_row;
    const bool cursor_wanted =
        model.cursor_visible && cursor_terminal_row >= 0 && cursor_terminal_row < rows_ && cursor_column < columns_;
    if (cursor_wanted) writer.move_to(cursor_terminal_row, cursor_column);
    if (!cursor_state_known_ || cursor_wanted != cursor_shown_) {
        writer.put_raw(cursor_wanted ? "\x1b[?25h" : "\x1b[?25l");
        cursor_shown_ = cursor_wanted;
        cursor_state_known_ = true;
    }
}

// The rows in use are painted whole, blanks too, in the screen's own
// colours: the terminal's may be anything (black on white is common).
// Below them, where the shell goes on, the terminal keeps its own.
void text_view::paint(const pc_model& model, screen_writer& writer) {
    const int visible_columns = std::min(columns_, text_columns);
    for (int row = 0; row < content_rows_; ++row) {
        const int terminal_row = anchor_ + view_row(row);
        if (left_out_[row] || terminal_row < 0) continue;
        if (terminal_row >= rows_) break;
        for (int column = 0; column < visible_columns; ++column) {
            const text_cell& cell = model.cells[row * text_columns + column];
            shown_cell& shown = shown_[row * text_columns + column];
            if (shown.known && shown.character == cell.character && shown.attribute == cell.attribute) continue;
            writer.move_to(terminal_row, column);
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
}

void text_view::repaint(const pc_model& model, screen_writer& writer) const {
    text_view fresh = *this;
    fresh.forget_shown();
    fresh.paint(model, writer);
}

int text_view::row_below() const { return anchor_ + view_row(content_rows_); }

int row_after_line(int row, int column, int length, int terminal_rows, int terminal_columns) {
    // A line that fills its last row exactly leaves the cursor there, its
    // wrap pending: the new line is then the only step down.
    const int width = std::max(terminal_columns, 1);
    const int rows_spanned = std::max((column - 1 + length + width - 1) / width, 1);
    return std::min(row + rows_spanned, terminal_rows);
}

int text_view::park(screen_writer& writer) {
    const int row = row_below();
    // At most the rows below the bottom are scrolled in, and the anchor follows, so row_below then
    // gives the bottom row.
    if (row > rows_ - 1) {
        scroll_terminal(row - (rows_ - 1), writer);
        return rows_ - 1;
    }
    writer.move_to(row, 0);
    return row;
}

// Changes nothing in the view, unlike park. With 24 rows and row_below at 24 it moves to the last
// row, numbered 24 from 1, and adds one line feed.
void text_view::park_sequence(std::string& out) const {
    const int row = row_below();
    const int on_screen = std::clamp(row, 0, rows_ - 1);
    out += "\x1b[0m\x1b[" + std::to_string(on_screen + 1) + ";1H";
    if (row > on_screen) out += std::string(static_cast<size_t>(row - on_screen), '\n');
}

}  // namespace terminal
