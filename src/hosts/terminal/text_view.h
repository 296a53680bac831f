// The model's 80x25 text screen on a terminal screen: row 0 of the model
// stands at a terminal row (the anchor), below what the terminal showed
// before; the terminal scrolls (into its scrollback) when the model needs
// rows below its bottom. A terminal of fewer rows than the model uses
// leaves out blank rows between the texts, and past that follows the
// cursor. Wrapping and scrolling are the model's: only its cells are
// written, never text that the terminal would wrap.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/terminal/screen_writer.h"
#include "platform/front_ends/pc_model.h"

namespace terminal {

class text_view {
public:
    // A fresh view whose model row 0 goes to terminal row anchor_row of a
    // terminal of the given size, below which the terminal is blank.
    void begin(int anchor_row, int terminal_rows, int terminal_columns);
    // The terminal changed size or was written over: everything visible is
    // drawn again at the next update.
    void resize(int terminal_rows, int terminal_columns);
    void forget_shown();

    // Writes what brings the terminal to show the model, then places (and
    // shows or hides) the cursor.
    void update(const pc_model& model, screen_writer& writer);
    // Paints the cells update() last showed, where it showed them, on a
    // screen that does not have them (the cursor stays as it is).
    void repaint(const pc_model& model, screen_writer& writer) const;

    // The terminal row below the view's content and cursor, where the next
    // output (the shell's, or a fresh text screen) starts; it may be one
    // past the bottom row, which park() scrolls into view.
    int row_below() const;
    // Moves the cursor to column 1 of row_below(), scrolling if needed; gives
    // the terminal row it ends on.
    int park(screen_writer& writer);
    // The bytes of park(), for writing from a signal handler.
    void park_sequence(std::string& out) const;

    int anchor() const { return anchor_; }

private:
    void scroll_terminal(int lines, screen_writer& writer);
    void leave_out_rows(const pc_model& model, int last_row, int cursor_row);
    void paint(const pc_model& model, screen_writer& writer);
    // The row of the view (from the anchor) that shows a model row.
    int view_row(int model_row) const { return model_row - left_out_above_[model_row]; }

    struct shown_cell {
        uint8_t character;
        uint8_t attribute;
        bool known;
    };
    shown_cell shown_[text_columns * text_rows] = {};
    int anchor_ = 0;
    int rows_ = 25;
    int columns_ = 80;
    int content_rows_ = 0;  // model rows before the first free one
    // Model rows not shown, and how many of them stand above each row.
    bool left_out_[text_rows] = {};
    int left_out_above_[text_rows + 1] = {};
    bool cursor_shown_ = false;
    bool cursor_state_known_ = false;
};

// The terminal row (1-based) where a line of length characters written
// from row and column (1-based), then a new line, leaves the cursor, on a
// terminal of that size that wraps and scrolls.
int row_after_line(int row, int column, int length, int terminal_rows, int terminal_columns);

// How an attribute is drawn: its colours by number, light grey on black
// too (never the terminal's own, which may be dark on light); blink as
// blink.
pen text_attribute_pen(uint8_t attribute);

}  // namespace terminal
