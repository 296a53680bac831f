// Straight lines of the graphics surface, shared by its drawing files.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/pc_model.h"

namespace line_walk {

// Wide enough for any product of two int coordinate differences.
__extension__ typedef __int128 wide_int;

inline wide_int floor_divide(wide_int numerator, wide_int denominator) {
    wide_int quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
    return quotient;
}

// The minor axis offset of step `step` of `steps`: the ideal line's offset
// rounded to the nearest pixel, halves rounded up. It lies between 0 and
// minor_delta, so the pixel lies between the segment's ends.
inline int64_t minor_offset(int64_t step, int64_t minor_delta, int64_t steps) {
    return static_cast<int64_t>(floor_divide(wide_int{2} * step * minor_delta + steps, wide_int{2} * steps));
}

}  // namespace line_walk

// Visits the pixels of the segment that lie on the screen's major-axis
// range, as plot(x, y, step, x_major), step counting from the segment's
// first end. The ends are put in a fixed order first, so a segment gives
// the same pixels whichever way it is given, and the pixels depend only on
// the ends' difference, so a moved segment gives the same pixels moved.
// Only on-screen steps are visited: any int coordinates cost at most a
// screen width of work.
template <class Plot>
void walk_segment(int x1, int y1, int x2, int y2, Plot plot) {
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t dx = int64_t{x2} - x1;  // never negative
    const int64_t dy = int64_t{y2} - y1;
    const int64_t abs_dy = dy < 0 ? -dy : dy;

    if (dx >= abs_dy) {
        if (dx == 0) {
            plot(x1, y1, int64_t{0}, true);
            return;
        }
        const int64_t first = std::max<int64_t>(0, -int64_t{x1});
        const int64_t last = std::min<int64_t>(dx, screen_width - 1 - int64_t{x1});
        for (int64_t step = first; step <= last; ++step)
            plot(static_cast<int>(x1 + step), static_cast<int>(y1 + line_walk::minor_offset(step, dy, dx)), step, true);
        return;
    }

    const int y_sign = dy > 0 ? 1 : -1;
    int64_t first;
    int64_t last;
    if (y_sign > 0) {
        first = std::max<int64_t>(0, -int64_t{y1});
        last = std::min<int64_t>(abs_dy, screen_height - 1 - int64_t{y1});
    } else {
        first = std::max<int64_t>(0, int64_t{y1} - (screen_height - 1));
        last = std::min<int64_t>(abs_dy, y1);
    }
    for (int64_t step = first; step <= last; ++step)
        plot(static_cast<int>(x1 + line_walk::minor_offset(step, dx, abs_dy)), static_cast<int>(y1 + y_sign * step), step, false);
}

// A line in the current drawing colour, line style and thickness.
void draw_styled_line(int x1, int y1, int x2, int y2);
