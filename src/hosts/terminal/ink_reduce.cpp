#include "hosts/terminal/ink_reduce.h"

#include <algorithm>
#include <cstddef>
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

// The merged colour of the pixels columns x rows of band, a buffer of
// already emboldened colours width pixels a row.
uint8_t merged_colour(const uint8_t* band, int width, span columns, int row_count, uint8_t background) {
    if (columns.end - columns.first == 1) {
        if (row_count == 1) return band[columns.first];
        // Two pixels, as most are when rows merge: the one that is not the
        // background, else the higher number (the lower one is the paper).
        if (row_count == 2) {
            const uint8_t upper = band[columns.first], lower = band[width + columns.first];
            if (upper == background) return lower;
            if (lower == background) return upper;
            return std::max(upper, lower);
        }
    }
    uint8_t counts[16] = {};
    uint16_t present = 0;  // bit c: colour c is among the pixels
    for (int y = 0; y < row_count; ++y) {
        const uint8_t* row = band + static_cast<ptrdiff_t>(y) * width;
        for (int x = columns.first; x < columns.end; ++x) {
            const uint8_t colour = row[x];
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
    if (area.right <= area.left || area.bottom <= area.top) return;
    std::vector<span> columns(static_cast<size_t>(area.right - area.left));
    for (int x = area.left; x < area.right; ++x)
        columns[static_cast<size_t>(x - area.left)] = axis_footprint(x, source.width, target_width);
    // Each source pixel is emboldened once a target row, into a band that
    // covers the columns the area reads, rather than once for every target
    // pixel that reads it.
    const int first_x = columns.front().first;
    const int width = columns.back().end - first_x;
    for (span& column : columns) column = {column.first - first_x, column.end - first_x};
    const uint8_t background = paper_hint & 0x0F;
    std::vector<uint8_t> band;
    for (int y = area.top; y < area.bottom; ++y) {
        const span rows = axis_footprint(y, source.height, target_height);
        const int row_count = rows.end - rows.first;
        band.resize(static_cast<size_t>(row_count * width));
        for (int source_y = rows.first; source_y < rows.end; ++source_y) {
            uint8_t* band_row = band.data() + static_cast<ptrdiff_t>(source_y - rows.first) * width;
            const uint8_t* pixels = source.pixels + static_cast<int64_t>(source_y) * source.width + first_x;
            for (int x = 0; x < width; ++x)
                band_row[x] = reach > 0 ? emboldened(source, first_x + x, source_y, background, reach) : pixels[x] & 0x0F;
        }
        uint8_t* out_row = out + static_cast<int64_t>(y - area.top) * out_stride;
        for (size_t index = 0; index < columns.size(); ++index)
            out_row[index] = merged_colour(band.data(), width, columns[index], row_count, background);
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
