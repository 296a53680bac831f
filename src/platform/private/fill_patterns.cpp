#include "platform/private/fill_patterns.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/front_ends/pc_model.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"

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
    if (pattern < 0 || pattern >= fill_pattern_count) return solid_fill;
    return static_cast<uint8_t>(pattern);
}

uint8_t fill_colour_at(int x, int y) {
    const graphics_settings& settings = pc().graphics;
    const uint8_t tile_row = fill_pattern_rows[known_fill_pattern(settings.fill_pattern)][y & 7];
    return (tile_row & (0x80 >> (x & 7))) != 0 ? (settings.fill_colour & 0x0F) : 0;
}

namespace {

// A row's words are laid down as bytes in memory order.
static_assert(std::endian::native == std::endian::little);

// A tile row as eight pixels in one word, pixel i in byte i, so that a row
// is laid down a word at a time: a flashing square fills a hundred rows
// every second. Without a branch per pixel: byte i keeps bit 7 - i of the
// row, and a kept bit becomes a whole byte (no byte carries into the next).
uint64_t tile_word(uint8_t tile_row, uint8_t ink) {
    const uint64_t kept = (uint64_t{tile_row} * 0x0101010101010101ULL) & 0x0102040810204080ULL;
    const uint64_t mask = (((kept + 0x7F7F7F7F7F7F7F7FULL) & 0x8080808080808080ULL) >> 7) * 0xFF;
    return mask & (uint64_t{ink} * 0x0101010101010101ULL);
}

// The tile turned to start at a column: byte i holds column (start + i) % 8.
uint64_t turned(uint64_t tile, int start) {
    const unsigned shift = 8 * static_cast<unsigned>(start & 7);
    return shift == 0 ? tile : (tile >> shift) | (tile << (64 - shift));
}

// Columns x_left..x_right of a row, both on the screen, in a tile word.
void lay_row(uint8_t* row, int x_left, int x_right, uint64_t tile) {
    uint8_t* target = row + x_left;
    const int count = x_right - x_left + 1;
    if (count < 8) {
        for (int i = 0; i < count; ++i) target[i] = static_cast<uint8_t>(tile >> (8 * ((x_left + i) & 7)));
        return;
    }
    const uint64_t word = turned(tile, x_left);
    int done = 0;
    for (; done + 8 <= count; done += 8) std::memcpy(target + done, &word, 8);
    // The last pixels as one word ending at the row's end, over some done.
    if (done < count) {
        const uint64_t last = turned(tile, x_left + count - 8);
        std::memcpy(target + count - 8, &last, 8);
    }
}

}  // namespace

void fill_span(int x_left, int x_right, int y) {
    if (y < 0 || y >= screen_height) return;
    if (x_left > x_right) std::swap(x_left, x_right);
    if (x_right < 0 || x_left >= screen_width) return;
    x_left = std::max(x_left, 0);
    x_right = std::min(x_right, screen_width - 1);

    pc_model& model = pc();
    const uint8_t tile_row = fill_pattern_rows[known_fill_pattern(model.graphics.fill_pattern)][y & 7];
    note_row_drawn(model, y, x_left, x_right);
    lay_row(model.pixels + y * screen_width, x_left, x_right, tile_word(tile_row, model.graphics.fill_colour & 0x0F));
}

void fill_block(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, screen_width - 1);
    bottom = std::min(bottom, screen_height - 1);
    if (left > right || top > bottom) return;

    pc_model& model = pc();
    const uint8_t* tile_rows = fill_pattern_rows[known_fill_pattern(model.graphics.fill_pattern)];
    const uint8_t ink = model.graphics.fill_colour & 0x0F;
    uint64_t tiles[8];
    for (int row = 0; row < 8; ++row) tiles[row] = tile_word(tile_rows[row], ink);
    note_rows_drawn(model, top, bottom, left, right);
    for (int y = top; y <= bottom; ++y) lay_row(model.pixels + y * screen_width, left, right, tiles[y & 7]);
}
