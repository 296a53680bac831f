/*
 * Computes the picture's centred place in a window, and the largest whole scale for a given space,
 * in integer arithmetic.
 */
#include "hosts/window/viewport.h"

#include <algorithm>

viewport fit_picture(int window_width, int window_height, int picture_width, int picture_height) {
    if (window_width <= 0 || window_height <= 0 || picture_width <= 0 || picture_height <= 0) return {0, 0, 0, 0};
    // The tighter direction decides: a 1000x500 window and a 320x200 picture give min(3, 2) = 2,
    // so 640x400 at (180, 50).
    int scale = std::min(window_width / picture_width, window_height / picture_height);
    int width = picture_width * scale;
    int height = picture_height * scale;
    if (scale == 0) {
        // Compare window_width / picture_width with window_height /
        // picture_height without division.
        if (static_cast<long long>(window_width) * picture_height <=
            static_cast<long long>(window_height) * picture_width) {
            // Width is the limit: a 300x300 window and a 320x200 picture give 300x187, rounded
            // down.
            width = window_width;
            height = static_cast<int>(static_cast<long long>(picture_height) * window_width / picture_width);
        } else {
            height = window_height;
            width = static_cast<int>(static_cast<long long>(picture_width) * window_height / picture_height);
        }
    }
    return {(window_width - width) / 2, (window_height - height) / 2, width, height};
}

int window_scale_for(int space_width, int space_height, int picture_width, int picture_height) {
    if (picture_width <= 0 || picture_height <= 0) return 1;
    // A 300x300 space for 320x200 gives min(0, 1) = 0, raised to 1.
    return std::max(1, std::min(space_width / picture_width, space_height / picture_height));
}
