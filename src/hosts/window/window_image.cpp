/*
 * Lays a window's pixels out in memory as equal tiles, a plain image being the one-tile case.
 */
#include "hosts/window/window_image.h"

window_image plain_window_image(uint8_t* pixels, int origin_x, int origin_y, int width, int height, int pitch,
                                int bytes_per_pixel) {
    window_image image;
    tiled_window_image(image, pixels, width, height, width, height, pitch, bytes_per_pixel);
    // Set after the call, which resets the whole image, origin included.
    image.origin_x = origin_x;
    image.origin_y = origin_y;
    return image;
}

size_t tiled_window_image(window_image& image, uint8_t* pixels, int width, int height, int tile_width, int tile_height,
                          int pitch, int bytes_per_pixel) {
    // A size of zero or less leaves this empty image, in which for_each_tile_piece finds nothing.
    image = window_image{};
    if (width <= 0 || height <= 0 || tile_width <= 0 || tile_height <= 0) return 0;
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    image.bytes_per_pixel = bytes_per_pixel;
    image.tile_width = tile_width;
    image.tile_height = tile_height;
    // Rounded up: 640 pixels in tiles of 256 take 3, the partly covered last one still occupying
    // full tile_bytes.
    image.tiles_across = (width + tile_width - 1) / tile_width;
    image.pitch = pitch;
    image.tile_bytes = static_cast<size_t>(pitch) * static_cast<size_t>(tile_height);
    const int tiles_down = (height + tile_height - 1) / tile_height;
    return image.tile_bytes * static_cast<size_t>(image.tiles_across) * static_cast<size_t>(tiles_down);
}
