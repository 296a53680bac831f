#include <gtest/gtest.h>

#include <vector>

#include "hosts/terminal/ink_reduce.h"
#include "hosts/terminal/picture_layout.h"

namespace {

using terminal::indexed_picture;
using terminal::reduce_ink_wins;

constexpr uint8_t white = 15;
constexpr uint8_t blue = 9;
constexpr uint8_t red = 4;

std::vector<uint8_t> reduced(const std::vector<uint8_t>& pixels, int width, int height, int target_width,
                             int target_height, uint8_t paper = white) {
    std::vector<uint8_t> out(static_cast<size_t>(target_width * target_height), 99);
    reduce_ink_wins({pixels.data(), width, height}, target_width, target_height, {0, 0, target_width, target_height},
                    paper, out.data(), target_width);
    return out;
}

TEST(ink_reduce, a_one_pixel_stroke_survives_shrinking) {
    // 20x20 of paper with a one-pixel blue line across row 7 and down
    // column 13, shrunk 5 times: the line is still there, once.
    std::vector<uint8_t> pixels(400, white);
    for (int x = 0; x < 20; ++x) pixels[7 * 20 + x] = blue;
    for (int y = 0; y < 20; ++y) pixels[y * 20 + 13] = blue;
    const std::vector<uint8_t> out = reduced(pixels, 20, 20, 4, 4);
    const std::vector<uint8_t> expected = {
        white, white, blue, white,  //
        blue,  blue,  blue, blue,   // row 1 takes source rows 5..9, the line and the pixel below it
        white, white, blue, white,  //
        white, white, blue, white,  //
    };
    EXPECT_EQ(out, expected);
}

TEST(ink_reduce, areas_keep_their_colour_and_the_common_ink_wins) {
    // Red on the left, white on the right; in the white a blue dot.
    std::vector<uint8_t> pixels(8 * 4, white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) pixels[y * 8 + x] = red;
    pixels[2 * 8 + 6] = blue;
    EXPECT_EQ(reduced(pixels, 8, 4, 4, 2), (std::vector<uint8_t>{red, red, white, white, red, red, white, blue}));

    // Two inks in one merged pixel: the more common one.
    const std::vector<uint8_t> mixed = {white, blue,  blue,  blue,  red,   white, white, white,
                                        white, white, white, white, white, white, white, white};
    EXPECT_EQ(reduced(mixed, 4, 4, 1, 1), (std::vector<uint8_t>{blue}));
    // Ink all around a speck of background: still ink, no hole.
    EXPECT_EQ(reduced({blue, blue, blue, blue, white, blue, blue, blue, blue}, 3, 3, 1, 1),
              (std::vector<uint8_t>{blue}));
    // Half and half: the background loses, whichever colour it is.
    EXPECT_EQ(reduced({white, blue}, 2, 1, 1, 1, white), (std::vector<uint8_t>{blue}));
    EXPECT_EQ(reduced({white, blue}, 2, 1, 1, 1, blue), (std::vector<uint8_t>{white}));
}

TEST(ink_reduce, growing_takes_the_nearest_pixel_without_thickening) {
    const std::vector<uint8_t> pixels = {white, blue, white, white};
    EXPECT_EQ(reduced(pixels, 4, 1, 8, 1),
              (std::vector<uint8_t>{white, white, blue, blue, white, white, white, white}));
}

TEST(ink_reduce, areas_are_computed_like_the_whole) {
    std::vector<uint8_t> pixels(64 * 48);
    for (size_t index = 0; index < pixels.size(); ++index) pixels[index] = static_cast<uint8_t>((index * 7 / 5) % 16);
    const std::vector<uint8_t> whole = reduced(pixels, 64, 48, 40, 30);
    std::vector<uint8_t> part(10 * 6, 99);
    reduce_ink_wins({pixels.data(), 64, 48}, 40, 30, {12, 20, 22, 26}, white, part.data(), 10);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(part[y * 10 + x], whole[(20 + y) * 40 + 12 + x]) << x << "," << y;
}

TEST(picture_layout, the_picture_keeps_its_aspect_centred) {
    struct fit_case {
        int columns, rows, cell_width, cell_height;
        terminal::cell_box expected;
    };
    const fit_case cases[] = {
        {80, 24, 8, 16, {8, 0, 64, 24}},     {160, 48, 8, 16, {16, 0, 128, 48}},
        {80, 60, 8, 16, {0, 15, 80, 30}},     // narrow: the columns decide
        {200, 50, 10, 20, {33, 0, 133, 50}},  // other cells, same shape
        {120, 40, 10, 10, {33, 0, 53, 40}},   // square cells
        {1, 1, 8, 16, {0, 0, 1, 1}},
    };
    for (const fit_case& test : cases) {
        const terminal::cell_box box =
            terminal::fit_picture(test.columns, test.rows, test.cell_width, test.cell_height, 640, 480);
        EXPECT_EQ(box.left, test.expected.left) << test.columns << "x" << test.rows;
        EXPECT_EQ(box.top, test.expected.top) << test.columns << "x" << test.rows;
        EXPECT_EQ(box.columns, test.expected.columns) << test.columns << "x" << test.rows;
        EXPECT_EQ(box.rows, test.expected.rows) << test.columns << "x" << test.rows;
    }
}

}  // namespace
