#include "hosts/terminal/ink_reduce.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/front_ends/byte_words.h"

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

// axis_footprint of indexes first .. first+count-1 into out, without a
// division each: the quotients are stepped along with their remainders.
void axis_footprints(int first, int count, int source_size, int target_size, span* out) {
    if (count <= 0) return;
    if (target_size >= source_size) {
        // nearest = (2i + 1) * source / (2 * target)
        const int64_t step = int64_t{2} * source_size, divisor = int64_t{2} * target_size;
        const int64_t numerator = (int64_t{2} * first + 1) * source_size;
        int64_t quotient = numerator / divisor, remainder = numerator % divisor;
        for (int i = 0; i < count; ++i) {
            out[i] = {static_cast<int>(quotient), static_cast<int>(quotient) + 1};
            remainder += step;
            while (remainder >= divisor) {
                remainder -= divisor;
                ++quotient;
            }
        }
        return;
    }
    // [i * source / target, (i + 1) * source / target)
    const int64_t numerator = int64_t{first} * source_size;
    int64_t quotient = numerator / target_size, remainder = numerator % target_size;
    for (int i = 0; i < count; ++i) {
        const int start = static_cast<int>(quotient);
        remainder += source_size;
        while (remainder >= target_size) {
            remainder -= target_size;
            ++quotient;
        }
        out[i] = {start, static_cast<int>(quotient)};
    }
}

// A row of source pixels as the merging sees them: background just right
// of, or (within reach rows) just below, something drawn counts as drawn
// too, so strokes are thicker when merged and thin ones are still there
// afterwards. Pixels first .. first+width-1 of row y into out; the nearest
// drawn pixel wins: the pixel itself, then the one left of it, then those
// above it from the nearest up.
void embolden_row(const indexed_picture& source, int first, int width, int y, uint8_t background, int reach,
                  uint8_t* out) {
    const uint8_t* row = source.pixels + static_cast<int64_t>(y) * source.width + first;
    const uint64_t paper = background * byte_ones;
    int x = 0;
    if (reach == 0) {
        for (; x + 8 <= width; x += 8) store_word(out + x, load_word(row + x) & low_nibbles);
        for (; x < width; ++x) out[x] = row[x] & 0x0F;
        return;
    }
    // The pixel as drawn, else the one left of it (the picture's first
    // column has none).
    out[0] = row[0] & 0x0F;
    if (out[0] == background && first > 0 && (row[-1] & 0x0F) != background) out[0] = row[-1] & 0x0F;
    for (x = 1; x + 8 <= width; x += 8) {
        const uint64_t colour = load_word(row + x) & low_nibbles, left = load_word(row + x - 1) & low_nibbles;
        store_word(out + x, select_bytes(equal_bytes(colour, paper), colour, left));
    }
    for (; x < width; ++x) {
        const uint8_t colour = row[x] & 0x0F, left = row[x - 1] & 0x0F;
        out[x] = colour == background ? left : colour;
    }
    // Then the nearest drawn pixel above, within reach.
    for (int up = 1; up <= reach && up <= y; ++up) {
        const uint8_t* above = row - static_cast<int64_t>(up) * source.width;
        for (x = 0; x + 8 <= width; x += 8) {
            const uint64_t now = load_word(out + x);
            store_word(out + x, select_bytes(equal_bytes(now, paper), now, load_word(above + x) & low_nibbles));
        }
        for (; x < width; ++x) {
            const uint8_t colour = above[x] & 0x0F;
            out[x] = out[x] == background ? colour : out[x];
        }
    }
}

// Two rows of emboldened colours merged into the first, a column at a
// time: the pixel that is not the background, else the higher number (the
// lower one is the paper).
void merge_rows(uint8_t* upper, const uint8_t* lower, int width, uint8_t background) {
    const uint64_t paper = background * byte_ones;
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const uint64_t top = load_word(upper + x), bottom = load_word(lower + x);
        // Bit 7 of a byte set where top >= bottom: numbers below 16 borrow
        // nothing from their neighbours.
        const uint64_t top_wins = ((((top | high_bits) - bottom) & high_bits) >> 7) * 0xFF;
        const uint64_t higher = select_bytes(top_wins, bottom, top);
        const uint64_t top_drawn = select_bytes(equal_bytes(bottom, paper), higher, top);
        store_word(upper + x, select_bytes(equal_bytes(top, paper), top_drawn, bottom));
    }
    for (; x < width; ++x) {
        const uint8_t top = upper[x], bottom = lower[x];
        upper[x] = top == background ? bottom : bottom == background ? top : std::max(top, bottom);
    }
}

// The pixels' colours counted, and a bit c set for each colour c among them.
struct colour_counts {
    uint8_t counts[16] = {};
    uint16_t present = 0;
};

colour_counts counted_colours(const uint8_t* band, int width, span columns, int row_count) {
    colour_counts counted;
    for (int y = 0; y < row_count; ++y) {
        const uint8_t* row = band + static_cast<ptrdiff_t>(y) * width;
        for (int x = columns.first; x < columns.end; ++x) {
            const uint8_t colour = row[x];
            ++counted.counts[colour];
            counted.present = static_cast<uint16_t>(counted.present | (1u << colour));
        }
    }
    return counted;
}

// The screen's background is the paper wherever it shows; elsewhere the
// most common colour is (the lowest number among equals).
int paper_among(const colour_counts& counted, uint8_t background) {
    if (counted.counts[background] != 0) return background;
    int paper = background;
    int best = -1;
    for (uint16_t left = counted.present; left != 0; left = static_cast<uint16_t>(left & (left - 1))) {
        const int colour = __builtin_ctz(left);
        if (counted.counts[colour] > best) {
            best = counted.counts[colour];
            paper = colour;
        }
    }
    return paper;
}

// Of the colours that are not the paper, the most common (the lowest
// number among equals); the paper when there is none.
int ink_among(const colour_counts& counted, int paper) {
    int ink = -1;
    for (uint16_t left = static_cast<uint16_t>(counted.present & ~(1u << paper)); left != 0;
         left = static_cast<uint16_t>(left & (left - 1))) {
        const int colour = __builtin_ctz(left);
        if (ink < 0 || counted.counts[colour] > counted.counts[ink]) ink = colour;
    }
    return ink >= 0 ? ink : paper;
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
    const colour_counts counted = counted_colours(band, width, columns, row_count);
    const uint16_t present = counted.present;
    // One colour: the usual case, nothing to weigh.
    if ((present & (present - 1)) == 0) return static_cast<uint8_t>(present == 0 ? background : __builtin_ctz(present));
    return static_cast<uint8_t>(ink_among(counted, paper_among(counted, background)));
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
    // Kept from call to call: a terminal reduces a few small areas a second.
    thread_local std::vector<span> columns;
    thread_local std::vector<uint8_t> band;
    columns.resize(static_cast<size_t>(area.right - area.left));
    axis_footprints(area.left, area.right - area.left, source.width, target_width, columns.data());
    // Each source pixel is emboldened once a target row, into a band that
    // covers the columns the area reads, rather than once for every target
    // pixel that reads it.
    const int first_x = columns.front().first;
    const int width = columns.back().end - first_x;
    bool single_columns = true;
    for (span& column : columns) {
        column = {column.first - first_x, column.end - first_x};
        single_columns = single_columns && column.end - column.first == 1;
    }
    const uint8_t background = paper_hint & 0x0F;
    for (int y = area.top; y < area.bottom; ++y) {
        const span rows = axis_footprint(y, source.height, target_height);
        const int row_count = rows.end - rows.first;
        band.resize(static_cast<size_t>(row_count) * width);
        for (int source_y = rows.first; source_y < rows.end; ++source_y)
            embolden_row(source, first_x, width, source_y, background, reach,
                         band.data() + static_cast<ptrdiff_t>(source_y - rows.first) * width);
        uint8_t* out_row = out + static_cast<int64_t>(y - area.top) * out_stride;
        if (single_columns && row_count <= 2) {
            // A picture that grows across: each target pixel reads one
            // column, of one or two rows, merged first for each column.
            if (row_count == 2) merge_rows(band.data(), band.data() + width, width, background);
            // Locals: the stores could otherwise be taken to change them.
            const uint8_t* merged = band.data();
            const span* column = columns.data();
            const size_t count = columns.size();
            for (size_t index = 0; index < count; ++index) out_row[index] = merged[column[index].first];
            continue;
        }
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
