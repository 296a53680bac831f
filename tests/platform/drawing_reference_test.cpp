// The line walker and the pattern fill step along their rows instead of
// dividing and testing at each pixel. These tests hold them to the plain
// per-pixel forms they replaced, on random shapes near, across and far off
// the screen's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/private/fill_patterns.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"

namespace {

using picture = std::vector<uint8_t>;

// The expected picture, one byte for each pixel, row after row, laid out like the screen's own so
// that the two can be compared as plain memory.
struct reference_canvas {
    picture pixels = picture(screen_width * screen_height, 0);
    void clear() { std::fill(pixels.begin(), pixels.end(), uint8_t{0}); }
    // Drops points off the screen, so the walkers may hand over any neighbour of a line. Pixel (3,
    // 2) lands at 2 * 640 + 3 = 1283.
    void put(int x, int y, uint8_t colour) {
        if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return;
        pixels[static_cast<size_t>(y) * screen_width + x] = colour & 0x0F;
    }
};

// With ends at opposite limits of int, twice the step times the shorter delta can pass 64 bits.
// __extension__ keeps a pedantic compiler quiet about the type.
__extension__ typedef __int128 wide;

wide floor_divide(wide numerator, wide denominator) {
    wide quotient = numerator / denominator;
    // C++ division cuts towards zero, which is one too high for a negative result with a
    // remainder: -7 / 2 gives -3 and becomes -4.
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

// The ideal line's offset rounded to the nearest pixel, halves up, worked
// out afresh at every step.
int64_t minor_offset(int64_t step, int64_t minor_delta, int64_t steps) {
    // Adds one half and rounds down, in whole numbers. One step of a two-step line gives (2 + 2) /
    // 4 = 1 for a delta of 1, and (-2 + 2) / 4 = 0 for a delta of -1. steps must be above zero.
    return static_cast<int64_t>(floor_divide(wide{2} * step * minor_delta + steps, wide{2} * steps));
}

template <class Plot>
void reference_walk(int x1, int y1, int x2, int y2, Plot plot) {
    // Puts the left end first, or the upper one on a vertical line. Halves round one way, so
    // without a fixed order a line drawn backwards could differ.
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Widened first, as the difference of two ints may not fit an int.
    const int64_t dx = int64_t{x2} - x1;
    const int64_t dy = int64_t{y2} - y1;
    const int64_t abs_dy = dy < 0 ? -dy : dy;
    if (dx >= abs_dy) {
        // Both deltas are zero here, and minor_offset would divide by zero.
        if (dx == 0) {
            plot(x1, y1, int64_t{0}, true);
            return;
        }
        // Limits the steps to columns on the screen: x1 = -5 starts at step 5, and x1 = 600 ends
        // at step 39. The step still counts from the line's true end, which keeps a pattern in
        // place when the line is clipped.
        const int64_t first = std::max<int64_t>(0, -int64_t{x1});
        const int64_t last = std::min<int64_t>(dx, screen_width - 1 - int64_t{x1});
        for (int64_t step = first; step <= last; ++step)
            plot(static_cast<int>(x1 + step), static_cast<int>(y1 + minor_offset(step, dy, dx)), step, true);
        return;
    }
    const int y_sign = dy > 0 ? 1 : -1;
    int64_t first = std::max<int64_t>(0, -int64_t{y1});
    int64_t last = std::min<int64_t>(abs_dy, screen_height - 1 - int64_t{y1});
    // Going up, step s lies on row y1 - s: from y1 = 500 the first visible step is 21, on row 479.
    if (y_sign < 0) {
        first = std::max<int64_t>(0, int64_t{y1} - (screen_height - 1));
        last = std::min<int64_t>(abs_dy, y1);
    }
    for (int64_t step = first; step <= last; ++step)
        plot(static_cast<int>(x1 + minor_offset(step, dx, abs_dy)), static_cast<int>(y1 + y_sign * step), step, false);
}

void reference_styled_line(reference_canvas& canvas, int x1, int y1, int x2, int y2, uint16_t pattern, bool thick,
                           uint8_t colour) {
    reference_walk(x1, y1, x2, y2, [&](int x, int y, int64_t step, bool x_major) {
        // The highest bit belongs to step 0 and the pattern repeats after 16 steps, so 0xCCCC
        // draws two and skips two.
        if ((pattern & (0x8000u >> (step % 16))) == 0) return;
        canvas.put(x, y, colour);
        if (!thick) return;
        // The extra pixels lie across the longer axis, so clipping the steps along it loses none
        // of them.
        if (x_major) {
            canvas.put(x, y - 1, colour);
            canvas.put(x, y + 1, colour);
        } else {
            canvas.put(x - 1, y, colour);
            canvas.put(x + 1, y, colour);
        }
    });
}

bool screen_is(const picture& expected) { return std::memcmp(pc().pixels, expected.data(), expected.size()) == 0; }

void clear_screen() { std::memset(pc().pixels, 0, sizeof pc().pixels); }

class drawing_reference_test : public testing::Test {
protected:
    installed_fake_host fake_;
    // A fixed seed makes a failing round come back on the next run.
    std::mt19937 random_{20240611};
    reference_canvas expected_;
    void SetUp() override { start_graphics(0); }

    // Mostly near the screen, some across its edges, a few far away.
    int coordinate(int size) {
        switch (random_() % 4) {
        case 0: return static_cast<int>(random_() % static_cast<unsigned>(size));
        // Within 20 pixels or so of either edge: -20 to 19, or the same around size.
        case 1: return static_cast<int>(random_() % 40) - 20 + (random_() % 2 ? 0 : size);
        case 2: return static_cast<int>(random_() % 2000) - 700;
        default: return static_cast<int>(random_());  // any int
        }
    }
    int near(int from) {
        // Moves by -4 to 4 in 64 bits, since from may already be at the limit of int.
        const int64_t moved = int64_t{from} + static_cast<int>(random_() % 9) - 4;
        return static_cast<int>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
    }
    // line and bar take 16-bit coordinates. Clamping, unlike a bare cast, turns far values into
    // the two extremes.
    int16_t short_coordinate(int size) { return static_cast<int16_t>(std::clamp(coordinate(size), -32768, 32767)); }
};

TEST_F(drawing_reference_test, thin_lines_match_the_per_pixel_walk_anywhere) {
    for (int round = 0; round < 5000; ++round) {
        const int x1 = coordinate(screen_width), y1 = coordinate(screen_height);
        // A third of the time an end stays near the other in this axis, which gives short, steep
        // and flat lines.
        const int x2 = random_() % 3 == 0 ? near(x1) : coordinate(screen_width);
        const int y2 = random_() % 3 == 0 ? near(y1) : coordinate(screen_height);
        expected_.clear();
        reference_styled_line(expected_, x1, y1, x2, y2, 0xFFFF, false, 5);
        clear_screen();
        draw_line_pixels(x1, y1, x2, y2, 5);
        ASSERT_TRUE(screen_is(expected_.pixels)) << x1 << "," << y1 << " to " << x2 << "," << y2;
    }
}

TEST_F(drawing_reference_test, patterned_and_thick_lines_match_the_per_pixel_walk) {
    const uint16_t patterns[] = {0xFFFF, 0xCCCC, 0xF8F8, 0x1234, 0x8001};
    for (int round = 0; round < 5000; ++round) {
        const uint16_t pattern = patterns[random_() % 5];
        const bool thick = random_() % 2 == 0;
        const int16_t x1 = short_coordinate(screen_width), y1 = short_coordinate(screen_height);
        const int16_t x2 = short_coordinate(screen_width), y2 = short_coordinate(screen_height);
        expected_.clear();
        reference_styled_line(expected_, x1, y1, x2, y2, pattern, thick, 12);
        clear_screen();
        setcolor(12);
        // Style 4 makes line use the pattern given here.
        setlinestyle(4, pattern, thick ? 3 : 1);
        line(x1, y1, x2, y2);
        ASSERT_TRUE(screen_is(expected_.pixels))
            << x1 << "," << y1 << " to " << x2 << "," << y2 << " pattern " << pattern << (thick ? " thick" : "");
    }
}

TEST_F(drawing_reference_test, pattern_fills_match_the_tile_bit_of_each_pixel) {
    for (int round = 0; round < 2000; ++round) {
        const int pattern = static_cast<int>(random_() % (fill_pattern_count + 1));
        const int colour = static_cast<int>(random_() % 16);
        const int16_t left = short_coordinate(screen_width), right = short_coordinate(screen_width);
        const int16_t top = short_coordinate(screen_height), bottom = short_coordinate(screen_height);
        setfillstyle(static_cast<int16_t>(pattern), static_cast<int16_t>(colour));
        expected_.clear();
        // The corners come in any order and both edges belong to the bar. fill_colour_at is given
        // just the position, so the fill style has to be set before this loop.
        for (int y = std::max(0, int{std::min(top, bottom)}); y <= std::min(479, int{std::max(top, bottom)}); ++y)
            for (int x = std::max(0, int{std::min(left, right)}); x <= std::min(639, int{std::max(left, right)}); ++x)
                expected_.put(x, y, fill_colour_at(x, y));
        clear_screen();
        bar(left, top, right, bottom);
        ASSERT_TRUE(screen_is(expected_.pixels))
            << "pattern " << pattern << " at " << left << "," << top << " to " << right << "," << bottom;
    }
}

}  // namespace
