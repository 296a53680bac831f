// The picture scaled into its place in the window, as SDL's stretching
// blit samples it (nearest, from the middle of the first step), drawn into
// the window's image a changed area at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/window/viewport.h"
#include "hosts/window/window_image.h"

struct picture_scaling {
    viewport place{0, 0, 0, 0};
    int picture_width = 0;
    int picture_height = 0;
    // For each window column and row of the place (from its corner), the
    // picture's column and row it shows.
    std::vector<int> source_column;
    std::vector<int> source_row;
    // The first window column and row of the place showing each picture
    // column and row, and one past the last.
    std::vector<int> first_column_of;
    std::vector<int> first_row_of;
    int column_scale = 0;  // window columns per picture column, when a whole number
};

void make_picture_scaling(picture_scaling& scaling, int picture_width, int picture_height, viewport place);

// The window pixels that show picture columns left..right of rows
// top..bottom (inclusive); empty where the place has none for them.
pixel_area scaled_area(const picture_scaling& scaling, int left, int top, int right, int bottom);

// Draws those picture pixels into the image, each the palette's entry for
// the low four bits of its colour number in colours (picture_width a row).
void draw_scaled(const picture_scaling& scaling, const uint32_t palette[16], const uint8_t* colours,
                 const window_image& image, int left, int top, int right, int bottom);

// Every pixel of the image the one given (a pixel as the image stores it,
// in its first bytes_per_pixel bytes).
void fill_window_image(const window_image& image, uint32_t pixel);
