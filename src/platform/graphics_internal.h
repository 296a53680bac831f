// Shared by the graphics surface's own files.
#pragma once

#include <cstdint>

#include "platform/pc_model.h"

// Ends the program as the graphics library does when a call comes before
// start-up.
void require_graphics();

// Rows top..bottom (clipped to the screen) are being drawn on.
inline void note_rows_drawn(pc_model& model, int top, int bottom) {
    if (top < 0) top = 0;
    if (bottom > screen_height - 1) bottom = screen_height - 1;
    const uint32_t version = model.screen_version;
    for (int y = top; y <= bottom; ++y) model.row_versions[y] = version;
}

// A pixel in a colour number, dropped when off the screen.
void put_pixel(int x, int y, uint8_t colour);

// A solid one-pixel line in colour: the same pixels whichever end comes
// first and wherever it is placed, so a text redrawn in the background
// colour removes exactly what it drew. The caller notes the rows drawn.
void draw_line_pixels(int x1, int y1, int x2, int y2, uint8_t colour);

// Placement and drawing of text for outtextxy (stroked or bitmap font).
void draw_text(int x, int y, const char* text);
