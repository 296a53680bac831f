// Scaling a picture of colour numbers where thin lines must survive: when
// several source pixels fall into one target pixel, ink wins over paper.
#pragma once

#include <cstdint>

namespace terminal {

struct indexed_picture {
    const uint8_t* pixels;  // colour numbers 0..15, row after row
    int width;
    int height;
};

struct pixel_rect {
    int left;
    int top;
    int right;   // exclusive
    int bottom;  // exclusive
};

// Target pixels in area of the picture scaled to target_width x
// target_height, written to out with out_stride bytes a row. Along an axis
// that shrinks, each source pixel falls into exactly one target pixel;
// where several fall into one, the paper is the screen's background
// (paper_hint) if it is among them, else their most common colour, and the
// most common other colour, the ink, is what the target pixel gets. Along
// an axis that grows, the nearest source pixel is taken. When the picture
// shrinks, what is drawn on the background is first made a pixel thicker,
// to the right and downwards (two pixels downwards when fewer than half the
// rows are kept).
void reduce_ink_wins(const indexed_picture& source, int target_width, int target_height, pixel_rect area,
                     uint8_t paper_hint, uint8_t* out, int out_stride);

// The source pixels that target pixels of area are made from.
pixel_rect source_footprint(const indexed_picture& source, int target_width, int target_height, pixel_rect area);

}  // namespace terminal
