// Where the 640x480 picture goes on a terminal of a given size.
#pragma once

namespace terminal {

struct cell_box {
    int left;  // 0-based column
    int top;   // 0-based row
    int columns;
    int rows;
};

// The largest box of whole cells that shows a picture_width x
// picture_height picture with its aspect kept, centred in a terminal of
// columns x rows cells of cell_width x cell_height pixels. At least 1x1.
cell_box fit_picture(int columns, int rows, int cell_width, int cell_height, int picture_width, int picture_height);

}  // namespace terminal
