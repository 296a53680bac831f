/*
 * Fills horizontal spans of the model's screen with an 8 by 8 tile in one colour. Both fill_span
 * and fill_colour_at take the pattern and colour from the model's graphics settings at each call,
 * so a change there shows in the next pixel asked for. The tile is anchored to the screen's
 * origin, not to the span, so neighbouring spans join without a seam.
 */
#include "platform/fill_patterns.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/graphics.h"
#include "platform/graphics_internal.h"
#include "platform/pc_model.h"

// Indexed by pattern, then by y modulo 8; bit 7 is the leftmost pixel of its row.
const uint8_t fill_pattern_rows[fill_pattern_count][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty: the background only
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // thick horizontal lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // thin slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // thick back slashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // thin back slashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // alternating dots
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // sparse dots
};

uint8_t known_fill_pattern(int pattern) {
    // A number outside the table would read past it, so it fills solid instead.
    if (pattern < 0 || pattern >= fill_pattern_count) return solid_fill;
    return static_cast<uint8_t>(pattern);
}

uint8_t fill_colour_at(int x, int y) {
    const graphics_settings& settings = pc().graphics;
    const uint8_t tile_row = fill_pattern_rows[known_fill_pattern(settings.fill_pattern)][y & 7];
    // At x = 10 the column is 2 and the mask 0x20; an unset bit gives colour 0.
    return (tile_row & (0x80 >> (x & 7))) != 0 ? (settings.fill_colour & 0x0F) : 0;
}

void fill_span(int x_left, int x_right, int y) {
    if (y < 0 || y >= screen_height) return;
    if (x_left > x_right) std::swap(x_left, x_right);
    if (x_right < 0 || x_left >= screen_width) return;
    x_left = std::max(x_left, 0);
    x_right = std::min(x_right, screen_width - 1);

    pc_model& model = pc();
    const uint8_t tile_row = fill_pattern_rows[known_fill_pattern(model.graphics.fill_pattern)][y % 8];
    const uint8_t ink = model.graphics.fill_colour & 0x0F;
    uint8_t* row = model.pixels + y * screen_width;
    note_row_drawn(model, y, x_left, x_right);
    const size_t count = static_cast<size_t>(x_right - x_left + 1);
    if (tile_row == 0xFF || tile_row == 0x00) {
        std::memset(row + x_left, tile_row == 0xFF ? ink : 0, count);
        return;
    }
    // The tile row as eight pixels, turned to start at x_left's column and
    // laid down eight at a time.
    uint8_t tile[16];
    for (int column = 0; column < 8; ++column)
        tile[column] = tile[column + 8] = (tile_row & (0x80 >> column)) != 0 ? ink : 0;
    // With x_left = 13 this starts at tile[5], and eight pixels end at tile[12], inside the
    // doubled tile.
    const uint8_t* turned = tile + x_left % 8;
    uint8_t* target = row + x_left;
    size_t done = 0;
    for (; done + 8 <= count; done += 8) std::memcpy(target + done, turned, 8);
    // The last 0 to 7 pixels, so nothing is written past x_right.
    std::memcpy(target + done, turned, count - done);
}
