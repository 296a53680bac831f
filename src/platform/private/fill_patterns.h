// The fill styles of bar, bar3d and pieslice: 8x8 tiles aligned to the
// screen, so neighbouring fills of one pattern join without a seam.
#pragma once

#include <cstdint>

// Row y of a tile is byte y % 8; column x is bit 7 - x % 8.
extern const uint8_t fill_pattern_rows[][8];

// The pattern number setfillstyle keeps: one it does not know is solid.
uint8_t known_fill_pattern(int pattern);

// The current fill style's colour number at a screen pixel.
uint8_t fill_colour_at(int x, int y);

// A row of pixels from x_left to x_right (either order) in the current
// fill style, opaque: a clear tile bit gives colour 0. Clipped to the screen.
void fill_span(int x_left, int x_right, int y);

// The same for a block of rows top..bottom and columns left..right (either
// order of each pair), clipped to the screen.
void fill_block(int left, int top, int right, int bottom);
