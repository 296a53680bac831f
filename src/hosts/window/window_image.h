// The window's image in memory, as a frame draws it and the X server reads
// it. Shared with the server it is laid out in tiles a few pages each: a
// second's change (a digit, the flashing square) then lies on a few dozen
// pages, where in rows the width of the window every one of its rows is on
// a page of its own, and the program writing it and the server reading it
// spend more on finding the pages than on the pixels. A plain image is one
// tile. Either way each window pixel has one place, so a request still
// waiting reads a pixel drawn since only where it belongs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/front_ends/pixel_area.h"

struct window_image {
    uint8_t* pixels = nullptr;  // the first tile's first byte
    int origin_x = 0;           // the window pixel that byte is
    int origin_y = 0;
    int width = 0;  // window pixels the image holds from its origin
    int height = 0;
    int bytes_per_pixel = 4;
    int tile_width = 0;  // window pixels
    int tile_height = 0;
    int tiles_across = 1;  // tiles in a row of tiles
    int pitch = 0;         // bytes from a row of a tile to the next
    size_t tile_bytes = 0;
};

// An image of one tile: rows pitch bytes apart, its first byte window
// pixel (origin_x, origin_y).
window_image plain_window_image(uint8_t* pixels, int origin_x, int origin_y, int width, int height, int pitch,
                                int bytes_per_pixel);

// An image of tiles of tile_width x tile_height pixels (rows pitch bytes
// apart) covering width x height from the window's corner, at pixels; the
// bytes it needs when pixels is null.
size_t tiled_window_image(window_image& image, uint8_t* pixels, int width, int height, int tile_width, int tile_height,
                          int pitch, int bytes_per_pixel);

// Calls piece(part, first_byte, tile_column, tile_row) for each part of area
// (clipped to the image) that lies in one tile, a row of tiles at a time.
template <typename Piece>
void for_each_tile_piece(const window_image& image, pixel_area area, Piece&& piece) {
    int left = area.x - image.origin_x;
    int top = area.y - image.origin_y;
    int right = left + area.width;  // one past
    int bottom = top + area.height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > image.width) right = image.width;
    if (bottom > image.height) bottom = image.height;
    if (left >= right || top >= bottom || image.tile_width <= 0 || image.tile_height <= 0) return;
    for (int tile_row = top / image.tile_height; tile_row * image.tile_height < bottom; ++tile_row) {
        const int tile_top = tile_row * image.tile_height;
        const int y = top > tile_top ? top : tile_top;
        const int end_y = bottom < tile_top + image.tile_height ? bottom : tile_top + image.tile_height;
        for (int tile_column = left / image.tile_width; tile_column * image.tile_width < right; ++tile_column) {
            const int tile_left = tile_column * image.tile_width;
            const int x = left > tile_left ? left : tile_left;
            const int end_x = right < tile_left + image.tile_width ? right : tile_left + image.tile_width;
            uint8_t* tile =
                image.pixels + image.tile_bytes * static_cast<size_t>(tile_row * image.tiles_across + tile_column);
            uint8_t* first = tile + static_cast<ptrdiff_t>(y - tile_top) * image.pitch +
                             static_cast<ptrdiff_t>(x - tile_left) * image.bytes_per_pixel;
            piece(pixel_area{x + image.origin_x, y + image.origin_y, end_x - x, end_y - y}, first, tile_column,
                  tile_row);
        }
    }
}
