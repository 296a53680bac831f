// Text on the graphics surface: the 8x8 bitmap font and the two stroked
// fonts, placed by the justification settings.
#include <algorithm>
#include <cstdint>

#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/private/fonts/bitmap_fonts.h"
#include "platform/private/fonts/stroke_fonts.h"
#include "platform/private/glyph_pixels.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"

namespace {

constexpr int smallest_size = 1;
constexpr int largest_size = 10;
constexpr int bitmap_cell_pixels = 8;

struct scale_fraction {
    int numerator;
    int denominator;
};

// Pixels per font unit by text size; size 4 draws the fonts at their own
// scale. Sizes 1, 4, 5 and 9 are the ones the program uses, the others fill
// the steps between them. Size 0 is never stored.
constexpr scale_fraction stroke_scales[largest_size + 1] = {
    {1, 1}, {3, 5}, {2, 3}, {3, 4}, {1, 1}, {4, 3}, {5, 3}, {2, 1}, {8, 3}, {3, 1}, {4, 1},
};

constexpr int floor_divide(int numerator, int denominator) {
    int quotient = numerator / denominator;
    if (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) --quotient;
    return quotient;
}

// Scaled quantities round down, below zero too. Points scale relative to
// their own character's origin, so a text's tail drawn alone at its offset
// covers exactly the pixels it covered inside the whole text.
constexpr int scale_units(int units, scale_fraction scale) {
    return floor_divide(units * scale.numerator, scale.denominator);
}

// A glyph point's coordinate (-128..127) at each size, looked up rather
// than divided: a time text has some hundred points.
struct point_scale_table {
    int16_t scaled[largest_size + 1][256];
};

constexpr point_scale_table make_point_scales() {
    point_scale_table table{};
    for (int size = 0; size <= largest_size; ++size)
        for (int units = -128; units < 128; ++units)
            table.scaled[size][units + 128] = static_cast<int16_t>(scale_units(units, stroke_scales[size]));
    return table;
}

constexpr point_scale_table point_scales = make_point_scales();

const stroke_font* stroke_font_for(int font) {
    if (font == triplex_font) return &triplex_stroke_font;
    if (font == gothic_font) return &gothic_stroke_font;
    return nullptr;
}

struct placement {
    int left;
    int baseline;
};

// The stroked fonts centre one pixel to the right of the bitmap font.
placement place(int x, int y, int width, int height, int centre_shift) {
    const graphics_settings& settings = pc().graphics;
    placement where{x, y};
    if (settings.justify_horizontal == centre_text) where.left = x - (width / 2 - centre_shift);
    if (settings.justify_horizontal == right_text) where.left = x - width;
    if (settings.justify_vertical == centre_text) where.baseline = y + height / 2;
    if (settings.justify_vertical == top_text) where.baseline = y + height;
    return where;
}

// Drawn from the glyph's pixels where it lies wholly on the screen, else
// stroke by stroke, clipped: the same pixels either way.
void draw_stroke_glyph(const stroke_font& font, const stroke_glyph& glyph, glyph_facts& facts, int origin_x,
                       int baseline, int size, uint8_t colour, const pixel_box& ink) {
    const int16_t* scaled = point_scales.scaled[size] + 128;
    const bool on_screen = ink.left >= 0 && ink.top >= 0 && ink.right <= screen_width && ink.bottom <= screen_height &&
                           origin_x >= 0 && origin_x < screen_width && baseline >= 0 && baseline < screen_height;
    if (on_screen) {
        if (const glyph_pixel_offsets* pixels = glyph_pixels(facts, font, glyph, scaled)) {
            uint8_t* const origin = pc().pixels + baseline * screen_width + origin_x;
            const uint8_t ink_colour = colour & 0x0F;
            // Held in locals: a store through a byte pointer could change
            // the record, so it would be read again at every pixel.
            const int32_t* const offsets = pixels->offsets;
            const int count = pixels->count;
            for (int index = 0; index < count; ++index) origin[offsets[index]] = ink_colour;
            return;
        }
    }
    for_each_glyph_segment(font, glyph, scaled, [&](int x1, int y1, int x2, int y2) {
        draw_line_pixels(origin_x + x1, baseline + y1, origin_x + x2, baseline + y2, colour);
    });
}

// The pixels a glyph's strokes can touch, for the record of screen texts
// (which asks for every character drawn): worked out on first use.
pixel_box stroke_ink(const stroke_font& font, const stroke_glyph& glyph, glyph_facts& reach, int origin_x, int baseline,
                     int size) {
    if (!reach.reach_known) {
        const int16_t* scaled = point_scales.scaled[size] + 128;
        int left = INT16_MAX, top = INT16_MAX, right = INT16_MIN, bottom = INT16_MIN;
        for (int index = 0; index < glyph.point_count; ++index) {
            const stroke_point& point = font.points[glyph.first_point + index];
            left = std::min(left, int{scaled[point.x]});
            top = std::min(top, int{scaled[point.y]});
            right = std::max(right, scaled[point.x] + 1);
            bottom = std::max(bottom, scaled[point.y] + 1);
        }
        reach.reach_known = true;
        reach.has_points = left <= right;
        reach.left = static_cast<int16_t>(left);
        reach.top = static_cast<int16_t>(top);
        reach.right = static_cast<int16_t>(right);
        reach.bottom = static_cast<int16_t>(bottom);
    }
    if (!reach.has_points) return {0, 0, 0, 0};
    return {static_cast<int16_t>(origin_x + reach.left), static_cast<int16_t>(baseline + reach.top),
            static_cast<int16_t>(origin_x + reach.right), static_cast<int16_t>(baseline + reach.bottom)};
}

pixel_box bitmap_ink(const uint8_t* rows, int left, int top, int size) {
    int first_row = 8, last_row = -1, first_column = 8, last_column = -1;
    for (int row = 0; row < bitmap_cell_pixels; ++row)
        for (int column = 0; column < bitmap_cell_pixels; ++column)
            if ((rows[row] & (0x80u >> column)) != 0) {
                first_row = std::min(first_row, row);
                last_row = std::max(last_row, row);
                first_column = std::min(first_column, column);
                last_column = std::max(last_column, column);
            }
    if (last_row < 0) return {0, 0, 0, 0};
    return {static_cast<int16_t>(left + first_column * size), static_cast<int16_t>(top + first_row * size),
            static_cast<int16_t>(left + (last_column + 1) * size), static_cast<int16_t>(top + (last_row + 1) * size)};
}

pixel_box box_of(int left, int top, int right, int bottom) {
    return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
            static_cast<int16_t>(bottom)};
}

void draw_stroke_text(const stroke_font& font, int size, int x, int y, const char* text) {
    const graphics_settings& settings = pc().graphics;
    const scale_fraction scale = stroke_scales[size];

    int width_units = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const stroke_glyph* glyph = find_stroke_glyph(font, static_cast<unsigned char>(*c));
        if (glyph != nullptr) width_units += glyph->advance;
    }
    const placement where = place(x, y, scale_units(width_units, scale), scale_units(font.height_units, scale), 1);

    int origin_x = where.left;
    for (const char* c = text; *c != '\0'; ++c) {
        const stroke_glyph* glyph = find_stroke_glyph(font, static_cast<unsigned char>(*c));
        if (glyph == nullptr) continue;
        // The strokes' pixels lie within their points' reach.
        glyph_facts& facts = facts_of(font, *glyph, size);
        const pixel_box ink = stroke_ink(font, *glyph, facts, origin_x, where.baseline, size);
        draw_stroke_glyph(font, *glyph, facts, origin_x, where.baseline, size, settings.colour, ink);
        const int advance = scale_units(glyph->advance, scale);
        const int line_top = where.baseline - scale_units(font.height_units, scale);
        note_rows_drawn(pc(), ink.top, ink.bottom - 1, ink.left, ink.right - 1);
        note_character_drawn({static_cast<uint8_t>(*c), settings.font, static_cast<uint8_t>(size), settings.colour,
                              origin_x, where.baseline, box_of(origin_x, line_top, origin_x + advance, where.baseline),
                              ink});
        origin_x += advance;
    }
}

// Each set bit is a size x size block; clear bits leave the screen alone.
void draw_bitmap_text(int size, int x, int y, const char* text) {
    const graphics_settings& settings = pc().graphics;
    const int cell = bitmap_cell_pixels * size;

    int count = 0;
    for (const char* c = text; *c != '\0'; ++c) ++count;
    const int width = cell * count;
    const placement where = place(x, y, width, cell, 0);
    // The cell stands on the baseline: top justification puts its top row
    // at y, bottom justification its last row just above y.
    const int top = where.baseline - cell;

    int left = where.left;
    for (const char* c = text; *c != '\0'; ++c, left += cell) {
        const uint8_t* rows = font_8x8[static_cast<unsigned char>(*c)];
        note_character_drawn({static_cast<uint8_t>(*c), default_font, static_cast<uint8_t>(size), settings.colour, left,
                              where.baseline, box_of(left, top, left + cell, top + cell),
                              bitmap_ink(rows, left, top, size)});
        for (int row = 0; row < bitmap_cell_pixels; ++row) {
            for (int column = 0; column < bitmap_cell_pixels; ++column) {
                if ((rows[row] & (0x80u >> column)) == 0) continue;
                for (int dy = 0; dy < size; ++dy)
                    for (int dx = 0; dx < size; ++dx)
                        put_pixel(left + column * size + dx, top + row * size + dy, settings.colour);
            }
        }
    }
}

}  // namespace

void settextstyle(int16_t font, int16_t direction, int16_t size) {
    require_graphics();
    graphics_settings& settings = pc().graphics;
    // Only the built-in font and the two registered stroked fonts exist;
    // any other number gets the built-in one.
    settings.font = stroke_font_for(font) != nullptr ? static_cast<uint8_t>(font) : default_font;
    settings.direction = direction == horiz_dir ? horiz_dir : 1;
    if (size < smallest_size) size = smallest_size;
    if (size > largest_size) size = largest_size;
    settings.size = static_cast<uint8_t>(size);
}

void settextjustify(int16_t horizontal, int16_t vertical) {
    require_graphics();
    // Codes outside 0..2 leave both settings as they were.
    if (horizontal < left_text || horizontal > right_text) return;
    if (vertical < bottom_text || vertical > top_text) return;
    pc().graphics.justify_horizontal = static_cast<uint8_t>(horizontal);
    pc().graphics.justify_vertical = static_cast<uint8_t>(vertical);
}

void outtextxy(int16_t x, int16_t y, const char* text) {
    require_graphics();
    draw_text(x, y, text);
}

// Every direction is drawn horizontally: the program only writes across.
void draw_text(int x, int y, const char* text) {
    if (text == nullptr) return;
    const graphics_settings& settings = pc().graphics;
    // settextstyle keeps the size in range; this guards a model set up by hand.
    const int size = settings.size < smallest_size || settings.size > largest_size ? smallest_size : settings.size;
    const stroke_font* font = stroke_font_for(settings.font);
    if (font != nullptr)
        draw_stroke_text(*font, size, x, y, text);
    else
        draw_bitmap_text(size, x, y, text);
    mark_screen_changed();
}
