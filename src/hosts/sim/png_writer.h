// PNG files of palette pictures, for the simulator's shots.
#pragma once

#include <cstdint>
#include <string>

// The bytes of an 8-bit palette PNG (colour type 3): width x height
// indices row by row, palette_size entries of 0xRRGGBB.
std::string encode_indexed_png(int width, int height, const uint8_t* indices, const uint32_t* palette_rgb,
                               int palette_size);
