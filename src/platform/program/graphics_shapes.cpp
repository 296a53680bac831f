// The shapes of the graphics surface: lines, bars, circles and pie slices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/private/fill_patterns.h"
#include "platform/private/graphics_internal.h"
#include "platform/private/graphics_lines.h"
#include "platform/program/graphics.h"

namespace {

constexpr double pi = 3.14159265358979323846;

void fill_rectangle(int left, int top, int right, int bottom) {
    if (top > bottom) std::swap(top, bottom);
    top = std::max(top, 0);
    bottom = std::min(bottom, screen_height - 1);
    // Clipped away above or below, the rows cross over: nothing to fill.
    if (top <= bottom) fill_block(left, top, right, bottom);
    note_area_covered(left, top, right, bottom);
}

void outline_rectangle(int left, int top, int right, int bottom) {
    draw_styled_line(left, top, right, top);
    draw_styled_line(right, top, right, bottom);
    draw_styled_line(right, bottom, left, bottom);
    draw_styled_line(left, bottom, left, top);
}

// The midpoint circle's first octant, from the top (0, r) to the diagonal,
// as offsets from the centre; the other seven octants are its mirrors.
template <class Visit>
void for_each_octant_point(int radius, Visit visit) {
    int64_t x = 0;
    int64_t y = radius;
    int64_t decision = 1 - int64_t{radius};
    while (x <= y) {
        visit(static_cast<int>(x), static_cast<int>(y));
        if (decision < 0) {
            decision += 2 * x + 3;
        } else {
            decision += 2 * (x - y) + 5;
            --y;
        }
        ++x;
    }
}

template <class Visit>
void for_each_circle_point(int radius, Visit visit) {
    for_each_octant_point(radius, [&](int x, int y) {
        visit(x, y);
        visit(-x, y);
        visit(x, -y);
        visit(-x, -y);
        visit(y, x);
        visit(-y, x);
        visit(y, -x);
        visit(-y, -x);
    });
}

// For each row offset 0..radius, how far the outline reaches sideways, so
// the fill meets the outline with no gap and never passes it.
std::vector<int> disc_half_widths(int radius) {
    std::vector<int> half_widths(static_cast<size_t>(radius) + 1, 0);
    for_each_octant_point(radius, [&](int x, int y) {
        half_widths[static_cast<size_t>(y)] = std::max(half_widths[static_cast<size_t>(y)], x);
        half_widths[static_cast<size_t>(x)] = std::max(half_widths[static_cast<size_t>(x)], y);
    });
    return half_widths;
}

// Counter-clockwise from start_degrees (0 = right, 90 = up on the screen).
struct sector {
    double start_degrees;
    double sweep_degrees;
    bool full;

    bool contains(int dx, int dy_down) const {
        if (full || (dx == 0 && dy_down == 0)) return true;
        double degrees = std::atan2(-static_cast<double>(dy_down), static_cast<double>(dx)) * 180.0 / pi;
        double from_start = degrees - start_degrees;
        while (from_start < 0) from_start += 360.0;
        while (from_start >= 360.0) from_start -= 360.0;
        // A hair of slack keeps pixels exactly on an end radius inside.
        return from_start <= sweep_degrees + 1e-9;
    }
};

sector sector_of(int start_angle, int end_angle) {
    const int start = ((start_angle % 360) + 360) % 360;
    const int span = end_angle - start_angle;
    if (span >= 360) return {static_cast<double>(start), 360.0, true};
    return {static_cast<double>(start), static_cast<double>(((span % 360) + 360) % 360), false};
}

// Where a radius at angle_degrees meets the circle, to the nearest pixel.
void arc_end(int x, int y, int angle_degrees, int radius, int& end_x, int& end_y) {
    const double radians = angle_degrees * pi / 180.0;
    end_x = x + static_cast<int>(std::lround(radius * std::cos(radians)));
    end_y = y - static_cast<int>(std::lround(radius * std::sin(radians)));
}

}  // namespace

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    require_graphics();
    draw_styled_line(x1, y1, x2, y2);
    mark_screen_changed();
}

void bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    require_graphics();
    fill_rectangle(left, top, right, bottom);
    mark_screen_changed();
}

void bar3d(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t depth, int16_t top_flag) {
    require_graphics();
    // Normalised like bar, so the depth always grows from the right side.
    const int l = std::min(left, right);
    const int r = std::max(left, right);
    const int t = std::min(top, bottom);
    const int b = std::max(top, bottom);
    fill_rectangle(l, t, r, b);
    outline_rectangle(l, t, r, b);

    // The depth goes right by depth and up by three quarters of it, the
    // look of a box seen from above on the right.
    const int d = depth;
    const int d_up = d * 3 / 4;
    draw_styled_line(r, b, r + d, b - d_up);
    draw_styled_line(r + d, b - d_up, r + d, t - d_up);
    if (top_flag != 0) {
        draw_styled_line(r + d, t - d_up, l + d, t - d_up);
        draw_styled_line(l + d, t - d_up, l, t);
        draw_styled_line(r, t, r + d, t - d_up);
    }
    mark_screen_changed();
}

void circle(int16_t x, int16_t y, uint16_t radius) {
    require_graphics();
    const uint8_t colour = pc().graphics.colour;
    for_each_circle_point(radius, [&](int dx, int dy) { put_pixel(x + dx, y + dy, colour); });
    mark_screen_changed();
}

void pieslice(int16_t x, int16_t y, int16_t start_angle, int16_t end_angle, uint16_t radius) {
    require_graphics();
    const int r = radius;
    const sector slice = sector_of(start_angle, end_angle);

    const std::vector<int> half_widths = disc_half_widths(r);
    note_area_covered(x - r, y - r, x + r, y + r);
    const int first_row = std::max(-r, -int{y});
    const int last_row = std::min(r, screen_height - 1 - y);
    for (int dy = first_row; dy <= last_row; ++dy) {
        const int half = half_widths[static_cast<size_t>(std::abs(dy))];
        if (slice.full) {
            fill_span(x - half, x + half, y + dy);
            continue;
        }
        const int from = std::max(x - half, 0);
        const int to = std::min(x + half, screen_width - 1);
        for (int px = from; px <= to; ++px)
            if (slice.contains(px - x, dy)) put_pixel(px, y + dy, fill_colour_at(px, y + dy));
    }

    const uint8_t colour = pc().graphics.colour;
    for_each_circle_point(r, [&](int dx, int dy) {
        if (slice.contains(dx, dy)) put_pixel(x + dx, y + dy, colour);
    });

    int start_x, start_y, end_x, end_y;
    arc_end(x, y, static_cast<int>(slice.start_degrees), r, start_x, start_y);
    arc_end(x, y, static_cast<int>(slice.start_degrees + slice.sweep_degrees), r, end_x, end_y);
    draw_styled_line(x, y, start_x, start_y);
    draw_styled_line(x, y, end_x, end_y);
    mark_screen_changed();
}
