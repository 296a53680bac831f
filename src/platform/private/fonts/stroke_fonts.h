// Stroked fonts: each glyph a set of pen strokes in font units, drawn as
// lines after scaling to the text size.
#pragma once

#include <cstdint>

// x: font units right of the character origin (the left end of its advance);
// y: font units below the baseline (negative above it).
struct stroke_point {
    int8_t x;
    int8_t y;
    uint8_t pen_down;  // 0: a stroke starts here, nothing is drawn to it
};

struct stroke_glyph {
    uint8_t advance;  // font units to the next character's origin
    uint16_t first_point;
    uint16_t point_count;
};

// Glyphs exist for the printable ASCII codes only.
constexpr int stroke_first_code = 32;
constexpr int stroke_last_code = 126;
constexpr int stroke_glyph_count = stroke_last_code - stroke_first_code + 1;

struct stroke_font {
    int16_t height_units;  // capital top to descender bottom
    const stroke_glyph* glyphs;
    const stroke_point* points;
};

extern const stroke_font triplex_stroke_font;
extern const stroke_font gothic_stroke_font;

// The glyph of a character code, or nullptr when the font has none.
inline const stroke_glyph* find_stroke_glyph(const stroke_font& font, unsigned char code) {
    if (code < stroke_first_code || code > stroke_last_code) return nullptr;
    return &font.glyphs[code - stroke_first_code];
}
