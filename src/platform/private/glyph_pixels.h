// What is worked out once of a stroked glyph at a text size: how far its
// strokes reach, and the pixels they cover. Lines give the same pixels
// wherever they are placed, so a glyph is the same set of pixels moved,
// and drawing it again is a store per pixel rather than a walk per
// stroke: a running clock draws its time text every second.
#pragma once

#include <cstdint>

#include "platform/private/fonts/stroke_fonts.h"

struct glyph_pixel_offsets {
    const int32_t* offsets;  // y * screen_width + x from the origin on the baseline, each once
    int count;
};

// One record a glyph and size, one table for both: the few glyphs in use
// touch few pages.
struct glyph_facts {
    // How far the strokes reach from the origin and baseline (right and
    // bottom exclusive), once known.
    bool reach_known;
    bool has_points;
    int16_t left, top, right, bottom;
    uint8_t pixels_state;  // for glyph_pixels
    uint16_t pixels_entry;
};

// The record of a glyph at a size (1..10) of triplex or gothic.
glyph_facts& facts_of(const stroke_font& font, const stroke_glyph& glyph, int size);

// The glyph's pixels at its record's size, whose font units scale by the
// table scaled (indexed -128..127), worked out when it is drawn a second
// time: a text drawn once (the title's large letters) takes no memory.
// nullptr before, and where there is no room left to keep them (the glyph
// is then drawn stroke by stroke).
const glyph_pixel_offsets* glyph_pixels(glyph_facts& facts, const stroke_font& font, const stroke_glyph& glyph,
                                        const int16_t* scaled);

// The segments of a glyph from its origin on the baseline at a size, as
// draw(x1, y1, x2, y2) relative to that origin.
template <class Draw>
void for_each_glyph_segment(const stroke_font& font, const stroke_glyph& glyph, const int16_t* scaled, Draw draw) {
    int pen_x = 0;
    int pen_y = 0;
    for (int index = 0; index < glyph.point_count; ++index) {
        const stroke_point& point = font.points[glyph.first_point + index];
        const int x = scaled[point.x];
        const int y = scaled[point.y];
        if (point.pen_down != 0) draw(pen_x, pen_y, x, y);
        pen_x = x;
        pen_y = y;
    }
}
