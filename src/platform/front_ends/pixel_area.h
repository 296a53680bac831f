// A rectangle of pixels: of the PC's screen, or of a front end's picture.
#pragma once

struct pixel_area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};
