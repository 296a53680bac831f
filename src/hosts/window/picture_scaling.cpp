#include "hosts/window/picture_scaling.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Nearest sampling in 16.16 fixed point from the middle of the first
// step, as SDL's stretching blit does: at a whole scale each picture pixel
// becomes a square of window pixels.
void sample(int picture_length, int window_length, std::vector<int>& source, std::vector<int>& first_of) {
    source.assign(static_cast<size_t>(std::max(window_length, 0)), 0);
    first_of.assign(static_cast<size_t>(std::max(picture_length, 0)) + 1, std::max(window_length, 0));
    if (window_length <= 0 || picture_length <= 0) return;
    const uint32_t step = (static_cast<uint32_t>(picture_length) << 16) / static_cast<uint32_t>(window_length);
    uint32_t position = step / 2;
    for (int i = 0; i < window_length; ++i, position += step) {
        const int from = std::min(static_cast<int>(position >> 16), picture_length - 1);
        source[static_cast<size_t>(i)] = from;
        if (first_of[static_cast<size_t>(from)] > i) first_of[static_cast<size_t>(from)] = i;
    }
    // Picture pixels no window pixel shows (when shrunk) start where the
    // next shown one does.
    for (int from = picture_length - 1; from >= 0; --from)
        first_of[static_cast<size_t>(from)] =
            std::min(first_of[static_cast<size_t>(from)], first_of[static_cast<size_t>(from) + 1]);
}

// One row of window columns x..end_x-1 (from the place's corner) of a
// picture row, into target.
void draw_row(const picture_scaling& scaling, const uint32_t* palette, const uint8_t* source, int x, int end_x,
              int bytes_per_pixel, uint8_t* target) {
    const int scale = scaling.column_scale;
    if (bytes_per_pixel == 4 && scale == 2) {
        auto* pixels = reinterpret_cast<uint32_t*>(target);
        // A picture pixel may be split between two tiles.
        if ((x & 1) != 0 && x < end_x) {
            *pixels++ = palette[source[x >> 1] & 0x0F];
            ++x;
        }
        for (; x + 1 < end_x; x += 2, pixels += 2) pixels[0] = pixels[1] = palette[source[x >> 1] & 0x0F];
        if (x < end_x) *pixels = palette[source[x >> 1] & 0x0F];
    } else if (bytes_per_pixel == 4 && scale > 0) {
        auto* pixels = reinterpret_cast<uint32_t*>(target);
        while (x < end_x) {
            const int from = x / scale;
            const uint32_t colour = palette[source[from] & 0x0F];
            const int next = std::min(end_x, (from + 1) * scale);
            for (; x < next; ++x) *pixels++ = colour;
        }
    } else if (bytes_per_pixel == 4) {
        auto* pixels = reinterpret_cast<uint32_t*>(target);
        for (; x < end_x; ++x) *pixels++ = palette[source[scaling.source_column[static_cast<size_t>(x)]] & 0x0F];
    } else {
        for (; x < end_x; ++x, target += bytes_per_pixel) {
            const uint32_t colour = palette[source[scaling.source_column[static_cast<size_t>(x)]] & 0x0F];
            std::memcpy(target, &colour, static_cast<size_t>(bytes_per_pixel));  // little-endian displays
        }
    }
}

}  // namespace

void make_picture_scaling(picture_scaling& scaling, int picture_width, int picture_height, viewport place) {
    scaling.place = place;
    scaling.picture_width = picture_width;
    scaling.picture_height = picture_height;
    sample(picture_width, place.width, scaling.source_column, scaling.first_column_of);
    sample(picture_height, place.height, scaling.source_row, scaling.first_row_of);
    // At a whole scale, each picture column is so many window columns side
    // by side: a row is drawn a picture pixel at a time.
    scaling.column_scale = 0;
    const int scale = picture_width > 0 ? place.width / picture_width : 0;
    if (scale > 0 && place.width == scale * picture_width) {
        scaling.column_scale = scale;
        for (int from = 0; from <= picture_width; ++from)
            if (scaling.first_column_of[static_cast<size_t>(from)] != from * scale) scaling.column_scale = 0;
    }
}

pixel_area scaled_area(const picture_scaling& scaling, int left, int top, int right, int bottom) {
    const int x = scaling.first_column_of[static_cast<size_t>(left)];
    const int y = scaling.first_row_of[static_cast<size_t>(top)];
    return {scaling.place.x + x, scaling.place.y + y, scaling.first_column_of[static_cast<size_t>(right) + 1] - x,
            scaling.first_row_of[static_cast<size_t>(bottom) + 1] - y};
}

void draw_scaled(const picture_scaling& scaling, const uint32_t palette[16], const uint8_t* colours,
                 const window_image& image, int left, int top, int right, int bottom) {
    const pixel_area area = scaled_area(scaling, left, top, right, bottom);
    if (area.width <= 0 || area.height <= 0) return;
    // A local copy: stores through the image's pointer could otherwise be
    // taken to change it, and it would be read again for every pixel.
    uint32_t local_palette[16];
    std::memcpy(local_palette, palette, sizeof local_palette);
    const int bytes_per_pixel = image.bytes_per_pixel;
    const int pitch = image.pitch;
    for_each_tile_piece(image, area, [&](const pixel_area& piece, uint8_t* first, int, int) {
        const int x = piece.x - scaling.place.x;
        const int end_x = x + piece.width;
        const size_t row_bytes = static_cast<size_t>(piece.width) * static_cast<size_t>(bytes_per_pixel);
        uint8_t* target = first;
        for (int y = piece.y - scaling.place.y; y < piece.y - scaling.place.y + piece.height; ++y, target += pitch) {
            const int source_row = scaling.source_row[static_cast<size_t>(y)];
            // Scaled up, a picture row shows as several window rows: the
            // first is drawn, the others copied.
            if (target != first && source_row == scaling.source_row[static_cast<size_t>(y) - 1]) {
                std::memcpy(target, target - pitch, row_bytes);
                continue;
            }
            draw_row(scaling, local_palette, colours + static_cast<ptrdiff_t>(source_row) * scaling.picture_width, x,
                     end_x, bytes_per_pixel, target);
        }
    });
}

void fill_window_image(const window_image& image, uint32_t pixel) {
    const int bytes_per_pixel = image.bytes_per_pixel;
    const pixel_area whole{image.origin_x, image.origin_y, image.width, image.height};
    for_each_tile_piece(image, whole, [&](const pixel_area& piece, uint8_t* first, int, int) {
        for (int y = 0; y < piece.height; ++y) {
            uint8_t* row = first + static_cast<ptrdiff_t>(y) * image.pitch;
            if (bytes_per_pixel == 4) {
                std::fill_n(reinterpret_cast<uint32_t*>(row), piece.width, pixel);
                continue;
            }
            for (int x = 0; x < piece.width; ++x)
                std::memcpy(row + static_cast<ptrdiff_t>(x) * bytes_per_pixel, &pixel,
                            static_cast<size_t>(bytes_per_pixel));
        }
    });
}
