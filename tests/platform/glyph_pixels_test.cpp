// A glyph wholly on the screen is drawn from its kept pixels (from its
// second drawing on), one partly off it stroke by stroke: both must cover the same pixels, or a text drawn
// one way and erased the other leaves marks behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/private/fonts/stroke_fonts.h"
#include "platform/program/graphics.h"

namespace {

constexpr uint8_t paper = 15, ink = 9;
// (y, x) relative to a glyph's origin, in the order of the screen.
using pixel_set = std::vector<std::pair<int, int>>;

// The ink of one glyph drawn with its origin at (x, baseline), relative
// to that origin.
pixel_set drawn_glyph(int font, int size, char code, int x, int baseline) {
    std::memset(pc().pixels, paper, sizeof pc().pixels);
    settextstyle(static_cast<int16_t>(font), horiz_dir, static_cast<int16_t>(size));
    settextjustify(left_text, bottom_text);
    setcolor(ink);
    const char text[2] = {code, '\0'};
    outtextxy(static_cast<int16_t>(x), static_cast<int16_t>(baseline), text);
    pixel_set pixels;
    const uint8_t* screen = pc().pixels;
    uint64_t blank;
    std::memset(&blank, paper, sizeof blank);
    for (int y = 0; y < screen_height; ++y)
        for (int column = 0; column < screen_width; column += 8) {
            // Eight at a time: most of the screen is paper.
            if (std::memcmp(screen + y * screen_width + column, &blank, sizeof blank) == 0) continue;
            for (int pixel = column; pixel < column + 8; ++pixel)
                if (screen[y * screen_width + pixel] == ink) pixels.push_back({y - baseline, pixel - x});
        }
    return pixels;
}

class glyph_pixels_test : public testing::Test {
protected:
    installed_fake_host fake_;
    void SetUp() override { start_graphics(paper); }
};

TEST_F(glyph_pixels_test, a_glyph_on_the_screen_covers_what_its_clipped_strokes_cover) {
    for (int font : {triplex_font, gothic_font})
        for (int size = 1; size <= 10; ++size)
            for (int code = stroke_first_code; code <= stroke_last_code; ++code) {
                // Drawn again, from its kept pixels.
                drawn_glyph(font, size, static_cast<char>(code), 320, 300);
                const pixel_set whole = drawn_glyph(font, size, static_cast<char>(code), 320, 300);
                // Over the left edge, and over the top.
                const pixel_set left = drawn_glyph(font, size, static_cast<char>(code), -3, 300);
                const pixel_set top = drawn_glyph(font, size, static_cast<char>(code), 320, 10);
                pixel_set expected_left, expected_top;
                for (const auto& [y, x] : whole) {
                    if (x - 3 >= 0) expected_left.push_back({y, x});
                    if (y + 10 >= 0) expected_top.push_back({y, x});
                }
                ASSERT_TRUE(left == expected_left) << "font " << font << " size " << size << " code " << code;
                ASSERT_TRUE(top == expected_top) << "font " << font << " size " << size << " code " << code;
            }
}

}  // namespace
