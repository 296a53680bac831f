// The graphics screen's texts drawn as terminal text over the picture of
// everything else: each in its colour and at its place, as large as the
// space around it allows (big letters of block characters), or one
// character a cell where no block letters fit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/terminal/picture_layout.h"

namespace terminal {

// Four bytes a cell, as the terminal has many.
struct overlay_cell {
    char32_t character : 21;  // Unicode's range
    int ink : 5;              // colour numbers
    int paper : 5;
    bool set : 1;  // false: the picture shows through
    bool operator==(const overlay_cell&) const = default;
};
static_assert(sizeof(overlay_cell) == 4);

// Cells of the whole terminal, row after row.
struct text_overlay {
    int columns = 0;
    int rows = 0;
    std::vector<overlay_cell> cells;
    // Every cell that may have changed since the overlay was last shown.
    cell_box changed{0, 0, 0, 0};
};

// A text where the picture has it, in the picture's pixels.
struct placed_text {
    std::string text;  // code page 437
    uint8_t colour;
    uint8_t size;                  // the font size: larger texts choose first
    int left, top, right, bottom;  // pixels, right and bottom exclusive
    // Texts of one font, size and baseline have one role (the two clocks'
    // times, the two labels) and are drawn at one size.
    uint8_t font;
    int baseline;
};

// How a text is drawn: block letters with each font pixel pixel_columns
// cells wide and pixel_half_rows half cells high; plain when 0.
struct text_rendition {
    int pixel_columns;
    int pixel_half_rows;
    bool operator==(const text_rendition&) const = default;
};

struct text_placement {
    text_rendition rendition;
    cell_box cells;
};

// Places the texts on a terminal of columns x rows in which the picture
// fills box; blocked (columns x rows, row after row) marks the cells where
// the picture has something other than text, which block letters keep
// clear of. Texts keep clear of each other; texts of one role take the
// largest rendition all of them have room for. Fills overlay with the texts
// in their colours on paper; gives where each text went.
std::vector<text_placement> lay_out_texts(const std::vector<placed_text>& texts, int columns, int rows,
                                          const cell_box& box, const std::vector<bool>& blocked, uint8_t paper,
                                          text_overlay& overlay);

// Draws a text again where lay_out_texts placed it: a text that keeps its
// size and place (a clock's new second) takes the same cells.
void draw_placed_text(const placed_text& text, const text_placement& placement, uint8_t paper, text_overlay& overlay);

// The cells of one text drawn in a rendition, as lines of characters.
std::vector<std::u32string> draw_block_text(const std::string& text, text_rendition rendition);

}  // namespace terminal
