#include "hosts/terminal/ink_reduce.h"

#include <algorithm>
#include <vector>

namespace terminal {

namespace {

struct span {
    int first;
    int end;
};

// The source pixels along one axis that target pixel index is made of.
span axis_footprint(int index, int source_size, int target_size) {
    if (target_size >= source_size) {
        const int nearest = static_cast<int>((int64_t{2} * index + 1) * source_size / (int64_t{2} * target_size));
        return {nearest, nearest + 1};
    }
    const int first = static_cast<int>(int64_t{index} * source_size / target_size);
    const int end = static_cast<int>(int64_t{index + 1} * source_size / target_size);
    return {first, end};
}

// A source pixel as the merging sees it: background just right of, or
// (within reach rows) just below, something drawn counts as drawn too, so
// strokes are thicker when merged and thin ones are still there afterwards.
uint8_t emboldened(const indexed_picture& source, int x, int y, uint8_t background, int reach) {
    const uint8_t* row = source.pixels + static_cast<int64_t>(y) * source.width + x;
    const uint8_t colour = row[0] & 0x0F;
    if (colour != background) return colour;
    if (x > 0 && (row[-1] & 0x0F) != background) return row[-1] & 0x0F;
    for (int up = 1; up <= reach && up <= y; ++up)
        if ((row[-up * source.width] & 0x0F) != background) return row[-up * source.width] & 0x0F;
    return colour;
}

// reach: how many rows up emboldening looks; 0 for none.
uint8_t merged_colour(const indexed_picture& source, span columns, span rows, uint8_t paper_hint, int reach) {
    uint8_t counts[16] = {};
    uint16_t present = 0;  // bit c: colour c is among the pixels
    const uint8_t background = paper_hint & 0x0F;
    for (int y = rows.first; y < rows.end; ++y) {
        const uint8_t* row = source.pixels + static_cast<int64_t>(y) * source.width;
        for (int x = columns.first; x < columns.end; ++x) {
            const uint8_t colour = reach > 0 ? emboldened(source, x, y, background, reach) : row[x] & 0x0F;
            ++counts[colour];
            present = static_cast<uint16_t>(present | (1u << colour));
        }
    }
    // One colour: the usual case, nothing to weigh.
    if ((present & (present - 1)) == 0) return static_cast<uint8_t>(present == 0 ? background : __builtin_ctz(present));
    // The screen's background is the paper wherever it shows; elsewhere the
    // most common colour is (the lowest number among equals).
    int paper = background;
    if (counts[background] == 0) {
        int best = -1;
        for (uint16_t left = present; left != 0; left = static_cast<uint16_t>(left & (left - 1))) {
            const int colour = __builtin_ctz(left);
            if (counts[colour] > best) {
                best = counts[colour];
                paper = colour;
            }
        }
    }
    int ink = -1;
    for (uint16_t left = static_cast<uint16_t>(present & ~(1u << paper)); left != 0;
         left = static_cast<uint16_t>(left & (left - 1))) {
        const int colour = __builtin_ctz(left);
        if (ink < 0 || counts[colour] > counts[ink]) ink = colour;
    }
    return static_cast<uint8_t>(ink >= 0 ? ink : paper);
}

}  // namespace

void reduce_ink_wins(const indexed_picture& source, int target_width, int target_height, pixel_rect area,
                     uint8_t paper_hint, uint8_t* out, int out_stride) {
    // Only a picture that loses rows or columns needs its strokes thickened;
    // one that loses more than every other row, a row more (a terminal of
    // 24 rows keeps 8 of every 20 rows of pixels).
    const bool shrinks = target_width < source.width || target_height < source.height;
    const int reach = !shrinks ? 0 : target_height * 2 <= source.height ? 2 : 1;
    std::vector<span> columns(static_cast<size_t>(std::max(area.right - area.left, 0)));
    for (int x = area.left; x < area.right; ++x)
        columns[static_cast<size_t>(x - area.left)] = axis_footprint(x, source.width, target_width);
    for (int y = area.top; y < area.bottom; ++y) {
        const span rows = axis_footprint(y, source.height, target_height);
        uint8_t* out_row = out + static_cast<int64_t>(y - area.top) * out_stride;
        for (size_t index = 0; index < columns.size(); ++index)
            out_row[index] = merged_colour(source, columns[index], rows, paper_hint, reach);
    }
}

pixel_rect source_footprint(const indexed_picture& source, int target_width, int target_height, pixel_rect area) {
    const span first_column = axis_footprint(area.left, source.width, target_width);
    const span last_column = axis_footprint(area.right - 1, source.width, target_width);
    const span first_row = axis_footprint(area.top, source.height, target_height);
    const span last_row = axis_footprint(area.bottom - 1, source.height, target_height);
    return {first_column.first, first_row.first, last_column.end, last_row.end};
}

}  // namespace terminal
