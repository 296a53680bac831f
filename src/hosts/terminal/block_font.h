// Letters of block characters for texts too large to show one character a
// cell: a font of 5 rows of pixels, most glyphs 3 pixels wide.
#pragma once

#include <cstdint>
#include <string_view>

namespace terminal {

constexpr int block_glyph_rows = 5;
constexpr int block_glyph_gap = 1;  // pixels between glyphs

struct block_glyph {
    int width;  // pixels
    // Row r, pixel x (0 = leftmost) is ink when bit (width - 1 - x) is set.
    uint8_t rows[block_glyph_rows];
};

// The glyph of a code page 437 character; '?' for what the font lacks.
block_glyph glyph_of(uint8_t code);

// Pixels across a text drawn with gaps between its glyphs.
int block_text_width(std::string_view text);

}  // namespace terminal
