// Shared by the graphics surface's own files.
#pragma once

#include <cstdint>

#include "platform/front_ends/pc_model.h"

// Ends the program as the graphics library does when a call comes before
// start-up.
void require_graphics();

// Columns left..right of row y, both on the screen, are being drawn on.
inline void note_row_drawn(pc_model& model, int y, int left, int right) {
    drawn_columns& columns = model.row_columns[y];
    if (model.row_versions[y] < model.columns_seen_version) {
        // Nothing drawn here since a front end looked: this draw is all.
        columns = {static_cast<int16_t>(left), static_cast<int16_t>(right), model.columns_seen_version};
    } else if (columns.since != 0) {
        if (left < columns.first) columns.first = static_cast<int16_t>(left);
        if (right > columns.last) columns.last = static_cast<int16_t>(right);
    }
    model.row_versions[y] = model.screen_version;
}

// Rows top..bottom, columns left..right (clipped to the screen) are being
// drawn on.
inline void note_rows_drawn(pc_model& model, int top, int bottom, int left, int right) {
    if (top < 0) top = 0;
    if (bottom > screen_height - 1) bottom = screen_height - 1;
    if (left < 0) left = 0;
    if (right > screen_width - 1) right = screen_width - 1;
    if (left > right) return;
    for (int y = top; y <= bottom; ++y) note_row_drawn(model, y, left, right);
}

// A pixel in a colour number, dropped when off the screen.
void put_pixel(int x, int y, uint8_t colour);

// A solid one-pixel line in colour: the same pixels whichever end comes
// first and wherever it is placed, so a text redrawn in the background
// colour removes exactly what it drew. The caller notes the rows drawn.
void draw_line_pixels(int x1, int y1, int x2, int y2, uint8_t colour);

// Placement and drawing of text for outtextxy (stroked or bitmap font).
void draw_text(int x, int y, const char* text);
