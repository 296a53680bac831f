// Straight lines of the graphics surface, shared by its drawing files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/front_ends/pc_model.h"

namespace line_walk {

// Wide enough for any product of two int coordinate differences; only
// segments with an end far off the screen need it, once per segment.
__extension__ typedef __int128 wide_int;

template <class T>
T floor_divide(T numerator, T denominator) {  // denominator > 0
    T quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --quotient;
    return quotient;
}

template <class T>
T ceil_divide(T numerator, T denominator) {  // denominator > 0
    T quotient = numerator / denominator;
    if (numerator % denominator != 0 && numerator > 0) ++quotient;
    return quotient;
}

// The minor axis offset of step `step` of `steps` is the ideal line's
// offset rounded to the nearest pixel, halves rounded up:
// floor((2 * step * minor + steps) / (2 * steps)). It lies between 0 and
// minor, so the pixel lies between the segment's ends. The walk keeps that
// quotient and its remainder and moves them on by one step at a time.
struct minor_offsets {
    int64_t offset;
    int64_t remainder;    // 0 <= remainder < denominator
    int64_t denominator;  // 2 * steps
    int64_t step_offset;  // floor(2 * minor / denominator): -1, 0 or 1
    int64_t step_remainder;

    void advance() {
        offset += step_offset;
        remainder += step_remainder;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
    }
};

// |minor| <= steps, steps > 0.
inline minor_offsets offsets_from_start(int64_t minor, int64_t steps) {
    const int64_t denominator = 2 * steps;
    const int64_t twice_minor = 2 * minor;
    minor_offsets walk{0, steps, denominator, 0, twice_minor};
    if (twice_minor == denominator) {
        walk.step_offset = 1;
        walk.step_remainder = 0;
    } else if (twice_minor < 0) {
        walk.step_offset = -1;
        walk.step_remainder = twice_minor + denominator;
    }
    return walk;
}

// The walk as it stands at step `first`.
template <class T>
minor_offsets offsets_from(int64_t first, int64_t minor, int64_t steps) {
    minor_offsets walk = offsets_from_start(minor, steps);
    const T numerator = T{2} * first * minor + steps;
    const T offset = floor_divide<T>(numerator, T{walk.denominator});
    walk.offset = static_cast<int64_t>(offset);
    walk.remainder = static_cast<int64_t>(numerator - offset * walk.denominator);
    return walk;
}

// Narrows [first, last] to the steps whose minor offset lies in [low, high].
template <class T>
void keep_minor_range(int64_t minor, int64_t steps, int64_t low, int64_t high, int64_t& first, int64_t& last) {
    const T s = steps;
    const T twice_minor = T{2} * minor;
    // offset >= low  <=>  2 * step * minor >= 2 * s * low - s
    // offset <= high <=>  2 * step * minor <= 2 * s * high + s - 1
    const T at_least = T{2} * s * low - s;
    const T at_most = T{2} * s * high + s - 1;
    T from;
    T to;
    if (minor > 0) {
        from = ceil_divide<T>(at_least, twice_minor);
        to = floor_divide<T>(at_most, twice_minor);
    } else if (minor < 0) {
        from = ceil_divide<T>(-at_most, -twice_minor);
        to = floor_divide<T>(-at_least, -twice_minor);
    } else {
        if (low > 0 || high < 0) last = first - 1;
        return;
    }
    if (from > T{first}) first = from > T{last} ? last + 1 : static_cast<int64_t>(from);
    if (to < T{last}) last = to < T{first} ? first - 1 : static_cast<int64_t>(to);
}

// Coordinates this small keep every product of the walk in 64 bits.
inline bool small_enough(int x1, int y1, int x2, int y2) {
    constexpr int limit = 1 << 28;
    return x1 > -limit && x1 < limit && y1 > -limit && y1 < limit && x2 > -limit && x2 < limit && y2 > -limit &&
           y2 < limit;
}

inline bool on_screen(int x, int y) { return x >= 0 && x < screen_width && y >= 0 && y < screen_height; }

// The steps first..last of a segment whose ends are in order and not both on
// the screen: those whose major-axis coordinate is on the screen and whose
// minor-axis coordinate is at most margin off it, with the walk at step
// first. False when there are none.
inline bool clip_steps(int x1, int y1, int x2, int y2, int margin, int64_t& first, int64_t& last, minor_offsets& walk) {
    const int64_t dx = int64_t{x2} - x1;  // never negative
    const int64_t dy = int64_t{y2} - y1;
    const int64_t abs_dy = dy < 0 ? -dy : dy;
    const bool x_major = dx >= abs_dy;
    const int64_t steps = x_major ? dx : abs_dy;
    const int64_t minor = x_major ? dy : dx;
    // The major axis on the screen, the minor axis within the margin.
    int64_t minor_start;
    int64_t minor_size;
    if (x_major) {
        first = std::max<int64_t>(0, -int64_t{x1});
        last = std::min<int64_t>(dx, screen_width - 1 - int64_t{x1});
        minor_start = y1;
        minor_size = screen_height;
    } else if (dy > 0) {
        first = std::max<int64_t>(0, -int64_t{y1});
        last = std::min<int64_t>(abs_dy, screen_height - 1 - int64_t{y1});
        minor_start = x1;
        minor_size = screen_width;
    } else {
        first = std::max<int64_t>(0, int64_t{y1} - (screen_height - 1));
        last = std::min<int64_t>(abs_dy, y1);
        minor_start = x1;
        minor_size = screen_width;
    }
    if (first > last) return false;
    const int64_t low = -margin - minor_start;
    const int64_t high = minor_size - 1 + margin - minor_start;
    if (small_enough(x1, y1, x2, y2)) {
        keep_minor_range<int64_t>(minor, steps, low, high, first, last);
        if (first > last) return false;
        walk = offsets_from<int64_t>(first, minor, steps);
    } else {
        keep_minor_range<wide_int>(minor, steps, low, high, first, last);
        if (first > last) return false;
        walk = offsets_from<wide_int>(first, minor, steps);
    }
    return true;
}

}  // namespace line_walk

// Visits the pixels of the segment whose major-axis coordinate is on the
// screen and whose minor-axis coordinate is at most `margin` off it, as
// plot(x, y, step, x_major), step counting from the segment's first end.
// With margin 0 every visited pixel is on the screen. The ends are put in a
// fixed order first, so a segment gives the same pixels whichever way it is
// given, and the pixels depend only on the ends' difference, so a moved
// segment gives the same pixels moved. Only visited steps cost work: any
// int coordinates cost at most a screen width of it.
template <class Plot>
void walk_segment(int x1, int y1, int x2, int y2, int margin, Plot plot) {
    using namespace line_walk;
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int64_t dx = int64_t{x2} - x1;  // never negative
    const int64_t dy = int64_t{y2} - y1;
    const int64_t abs_dy = dy < 0 ? -dy : dy;
    const bool x_major = dx >= abs_dy;
    const bool inside = on_screen(x1, y1) && on_screen(x2, y2);

    if (dx == 0 && dy == 0) {
        if (x1 >= 0 && x1 < screen_width && y1 >= -margin && y1 < screen_height + margin)
            plot(x1, y1, int64_t{0}, true);
        return;
    }

    const int64_t steps = x_major ? dx : abs_dy;
    const int64_t minor = x_major ? dy : dx;
    int64_t first = 0;
    int64_t last = steps;
    minor_offsets walk = offsets_from_start(minor, steps);
    if (!inside && !clip_steps(x1, y1, x2, y2, margin, first, last, walk)) return;

    if (x_major) {
        for (int64_t step = first; step <= last; ++step, walk.advance())
            plot(static_cast<int>(x1 + step), static_cast<int>(y1 + walk.offset), step, true);
        return;
    }
    const int64_t y_sign = dy > 0 ? 1 : -1;
    for (int64_t step = first; step <= last; ++step, walk.advance())
        plot(static_cast<int>(x1 + walk.offset), static_cast<int>(y1 + y_sign * step), step, false);
}

// The walk of a segment with both ends on the screen, which every pixel
// then is, as visit(y * screen_width + x): an index step and a remainder
// step a pixel. Most stroked text is made of such short segments. The
// index is worked out the same way for ends anywhere, off the screen too.
template <class Visit>
void walk_inside_segment(int x1, int y1, int x2, int y2, Visit visit) {
    if (x2 < x1 || (x2 == x1 && y2 < y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int abs_dy = dy < 0 ? -dy : dy;
    const bool x_major = dx >= abs_dy;
    ptrdiff_t index = static_cast<ptrdiff_t>(y1) * screen_width + x1;
    if (dx == 0 && dy == 0) {
        visit(index);
        return;
    }
    const int steps = x_major ? dx : abs_dy;
    const line_walk::minor_offsets walk = line_walk::offsets_from_start(x_major ? dy : dx, steps);
    const ptrdiff_t major_stride = x_major ? 1 : (dy > 0 ? screen_width : -screen_width);
    const ptrdiff_t minor_stride = x_major ? screen_width : 1;
    const ptrdiff_t stride = major_stride + walk.step_offset * minor_stride;
    int64_t remainder = walk.remainder;
    for (int step = 0; step <= steps; ++step) {
        visit(index);
        index += stride;
        remainder += walk.step_remainder;
        if (remainder >= walk.denominator) {
            remainder -= walk.denominator;
            index += minor_stride;
        }
    }
}

// A line in the current drawing colour, line style and thickness.
void draw_styled_line(int x1, int y1, int x2, int y2);
