/*
 * Fits the picture's proportions into the terminal's cells with 64-bit integer arithmetic, then
 * centres the resulting box.
 */
#include "hosts/terminal/picture_layout.h"

#include <algorithm>
#include <cstdint>

namespace terminal {

cell_box fit_picture(int columns, int rows, int cell_width, int cell_height, int picture_width, int picture_height) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    cell_width = std::max(cell_width, 1);
    cell_height = std::max(cell_height, 1);
    // Whole rows first; the columns that keep the aspect, rounded.
    const int64_t width_units = int64_t{picture_width} * cell_height;
    const int64_t height_units = int64_t{picture_height} * cell_width;
    int box_rows = rows;
    // With 80x24 cells of 8x16 pixels and a 640x480 picture, 24 rows give 64 columns, so the box
    // starts at column 8. Both picture sizes must be above zero, as they end up in the divisors.
    int box_columns = static_cast<int>((box_rows * width_units * 2 + height_units) / (height_units * 2));
    if (box_columns > columns) {
        box_columns = columns;
        box_rows = static_cast<int>((box_columns * height_units * 2 + width_units) / (width_units * 2));
    }
    box_columns = std::clamp(box_columns, 1, columns);
    box_rows = std::clamp(box_rows, 1, rows);
    return {(columns - box_columns) / 2, (rows - box_rows) / 2, box_columns, box_rows};
}

}  // namespace terminal
