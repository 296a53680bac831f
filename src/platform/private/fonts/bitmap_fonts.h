// Bitmap glyphs by code page 437 code; each row a byte, bit 7 leftmost.
#pragma once

#include <cstdint>

extern const uint8_t font_8x8[256][8];    // the graphics screen's font 0
extern const uint8_t font_8x16[256][16];  // pictures of the text screen
