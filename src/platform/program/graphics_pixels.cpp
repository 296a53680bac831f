#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/front_ends/pc_model.h"
#include "platform/private/graphics_internal.h"
#include "platform/private/graphics_lines.h"
#include "platform/program/graphics.h"

void put_pixel(int x, int y, uint8_t colour) {
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return;
    pc_model& model = pc();
    model.pixels[y * screen_width + x] = colour & 0x0F;
    note_row_drawn(model, y, x, x);
}

void draw_line_pixels(int x1, int y1, int x2, int y2, uint8_t colour) {
    // Always solid and thin: stroked text is removed by drawing it again,
    // which needs exactly the same pixels whatever the line style.
    uint8_t* const pixels = pc().pixels;
    const uint8_t ink = colour & 0x0F;
    if (line_walk::on_screen(x1, y1) && line_walk::on_screen(x2, y2)) {
        walk_inside_segment(x1, y1, x2, y2, [pixels, ink](ptrdiff_t index) { pixels[index] = ink; });
        return;
    }
    walk_segment(x1, y1, x2, y2, 0, [pixels, ink](int x, int y, int64_t, bool) { pixels[y * screen_width + x] = ink; });
}

void draw_styled_line(int x1, int y1, int x2, int y2) {
    const graphics_settings& settings = pc().graphics;
    const uint8_t colour = settings.colour;
    const uint16_t pattern = settings.line_pattern;
    const bool thick = settings.line_thickness == 3;
    if (pattern == 0xFFFF && !thick) {
        // Every pixel of the segment lies between its ends.
        note_rows_drawn(pc(), std::min(y1, y2), std::max(y1, y2), std::min(x1, x2), std::max(x1, x2));
        draw_line_pixels(x1, y1, x2, y2, colour);
        return;
    }
    // A thick line's sides reach one pixel past its centre.
    walk_segment(x1, y1, x2, y2, thick ? 1 : 0, [&](int x, int y, int64_t step, bool x_major) {
        // The pattern's bit 15 is the line's first pixel, and it repeats.
        if ((pattern & (0x8000u >> (step % 16))) == 0) return;
        put_pixel(x, y, colour);
        if (!thick) return;
        // Three pixels wide, across the line's main direction.
        if (x_major) {
            put_pixel(x, y - 1, colour);
            put_pixel(x, y + 1, colour);
        } else {
            put_pixel(x - 1, y, colour);
            put_pixel(x + 1, y, colour);
        }
    });
}
