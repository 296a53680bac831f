#include "hosts/window/picture_scaling.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int picture_width = 64;
constexpr int picture_height = 48;

// A palette whose entries differ in every byte, so a pixel written short or
// in the wrong byte order shows.
const uint32_t palette[16] = {0x01020304, 0x11121314, 0x21222324, 0x31323334, 0x41424344, 0x51525354,
                              0x61626364, 0x71727374, 0x81828384, 0x91929394, 0xA1A2A3A4, 0xB1B2B3B4,
                              0xC1C2C3C4, 0xD1D2D3D4, 0xE1E2E3E4, 0xF1F2F3F4};

std::vector<uint8_t> random_picture(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> colours(picture_width * picture_height);
    // High bits set too: only the low four pick a colour.
    for (uint8_t& colour : colours) colour = static_cast<uint8_t>(random());
    return colours;
}

// The bytes of window pixel (x, y) in the image.
const uint8_t* pixel_at(const window_image& image, int x, int y) {
    const int column = (x - image.origin_x) / image.tile_width;
    const int row = (y - image.origin_y) / image.tile_height;
    const uint8_t* tile = image.pixels + image.tile_bytes * static_cast<size_t>(row * image.tiles_across + column);
    return tile + static_cast<ptrdiff_t>((y - image.origin_y) % image.tile_height) * image.pitch +
           static_cast<ptrdiff_t>((x - image.origin_x) % image.tile_width) * image.bytes_per_pixel;
}

struct scaling_case {
    const char* name;
    int window_width;
    int window_height;
    viewport place;
    int tile_width;
    int tile_height;
    int bytes_per_pixel;
};

// Whole scales, a picture pixel split between tiles (an odd place), a
// shrunk picture, three-byte pixels, and tiles as wide as the window.
const scaling_case cases[] = {
    {"scale 1", 64, 48, {0, 0, 64, 48}, 16, 48, 4},
    {"scale 2", 128, 96, {0, 0, 128, 96}, 16, 96, 4},
    {"scale 2 at odd places", 135, 101, {3, 1, 128, 96}, 16, 101, 4},
    {"scale 2 in square tiles", 135, 101, {3, 1, 128, 96}, 10, 7, 4},
    {"scale 3 at odd places", 200, 150, {5, 3, 192, 144}, 16, 150, 4},
    {"shrunk", 50, 40, {0, 2, 50, 37}, 16, 40, 4},
    {"three bytes a pixel", 135, 101, {3, 1, 128, 96}, 16, 101, 3},
    {"one tile", 135, 101, {3, 1, 128, 96}, 135, 101, 4},
};

class picture_scaling_test : public testing::TestWithParam<scaling_case> {};

// Areas drawn into tiles come out exactly as into one plain image, a whole
// picture first and then changed areas of another, wherever the tiles cut
// them; and where the scale is whole, each picture pixel is a square.
TEST_P(picture_scaling_test, tiles_show_what_a_plain_image_does) {
    const scaling_case& c = GetParam();
    picture_scaling scaling;
    make_picture_scaling(scaling, picture_width, picture_height, c.place);

    const int plain_pitch = c.window_width * c.bytes_per_pixel;
    std::vector<uint8_t> plain_pixels(static_cast<size_t>(plain_pitch) * c.window_height);
    const window_image plain =
        plain_window_image(plain_pixels.data(), 0, 0, c.window_width, c.window_height, plain_pitch, c.bytes_per_pixel);
    window_image tiled;
    const int tile_pitch = c.tile_width * c.bytes_per_pixel;
    std::vector<uint8_t> tiled_pixels(tiled_window_image(tiled, nullptr, c.window_width, c.window_height, c.tile_width,
                                                         c.tile_height, tile_pitch, c.bytes_per_pixel));
    tiled.pixels = tiled_pixels.data();
    fill_window_image(plain, 0x55555555);
    fill_window_image(tiled, 0x55555555);

    const auto expect_same = [&](const char* when) {
        for (int y = 0; y < c.window_height; ++y)
            for (int x = 0; x < c.window_width; ++x)
                ASSERT_EQ(std::memcmp(pixel_at(plain, x, y), pixel_at(tiled, x, y), c.bytes_per_pixel), 0)
                    << c.name << ", " << when << ": pixel (" << x << ", " << y << ")";
    };

    const std::vector<uint8_t> first = random_picture(1);
    draw_scaled(scaling, palette, first.data(), plain, 0, 0, picture_width - 1, picture_height - 1);
    draw_scaled(scaling, palette, first.data(), tiled, 0, 0, picture_width - 1, picture_height - 1);
    expect_same("the whole picture");

    const int scale = c.place.width / picture_width;
    if (scale > 0 && c.place.width == scale * picture_width && c.place.height == scale * picture_height) {
        for (int y = 0; y < c.place.height; ++y)
            for (int x = 0; x < c.place.width; ++x) {
                const uint32_t expected = palette[first[(y / scale) * picture_width + x / scale] & 0x0F];
                ASSERT_EQ(std::memcmp(pixel_at(plain, c.place.x + x, c.place.y + y), &expected, c.bytes_per_pixel), 0)
                    << c.name << ": pixel (" << x << ", " << y << ") of the place";
            }
    }
    // Outside the place nothing was drawn.
    const uint32_t untouched = 0x55555555;
    if (c.place.x > 0) {
        EXPECT_EQ(std::memcmp(pixel_at(plain, 0, c.window_height - 1), &untouched, c.bytes_per_pixel), 0);
    }

    const std::vector<uint8_t> second = random_picture(2);
    std::mt19937 random(3);
    for (int i = 0; i < 40; ++i) {
        const int left = static_cast<int>(random() % picture_width);
        const int top = static_cast<int>(random() % picture_height);
        const int right = left + static_cast<int>(random() % (picture_width - left));
        const int bottom = top + static_cast<int>(random() % (picture_height - top));
        draw_scaled(scaling, palette, second.data(), plain, left, top, right, bottom);
        draw_scaled(scaling, palette, second.data(), tiled, left, top, right, bottom);
    }
    expect_same("changed areas");
}

// Each case shows by its name ("scale_2_at_odd_places") in the test list,
// not as a dump of its bytes.
std::string case_name(const testing::TestParamInfo<scaling_case>& info) {
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(cases, picture_scaling_test, testing::ValuesIn(cases), case_name);

}  // namespace
