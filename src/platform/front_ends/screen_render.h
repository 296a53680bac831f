// The model's screen as a picture: what every front end and the
// simulator's shots show.
#pragma once

#include <cstdint>

#include "platform/front_ends/pc_model.h"

struct picture_size {
    int width;
    int height;
};

// 640x480 in graphics mode, 640x400 (80x25 cells of 8x16) in text mode.
picture_size screen_picture_size(const pc_model& model);

// Writes the screen as shown colour numbers (0..15), row by row, into out
// (room for 640x480). In graphics mode entry 0 becomes the background
// colour's number. blink_lit: blinking characters drawn lit (else hidden);
// cursor_drawn: the text cursor drawn as an underline where it is shown.
void render_screen_indexed(const pc_model& model, uint8_t* out, bool blink_lit, bool cursor_drawn);

// One text cell of the text screen's picture, as render_screen_indexed
// draws it, into out (the whole picture's rows): for a front end redrawing
// only the cells a blink changes.
void render_text_cell_indexed(const pc_model& model, int row, int column, uint8_t* out, bool blink_lit,
                              bool cursor_drawn);

// The same cell with its top left at out, stride bytes a pixel row: for a
// front end that works a row of cells or a cell at a time.
void render_text_cell_at(const pc_model& model, int row, int column, uint8_t* out, int stride, bool blink_lit,
                         bool cursor_drawn);
