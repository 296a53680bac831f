// Where the picture sits in the window.
#include <gtest/gtest.h>

#include "hosts/window/viewport.h"

namespace {

struct fit_case {
    int window_width, window_height, picture_width, picture_height;
    viewport expected;
};

const fit_case fit_cases[] = {
    {640, 480, 640, 480, {0, 0, 640, 480}},          // scale 1, exact
    {640, 480, 640, 400, {0, 40, 640, 400}},         // text screen in a graphics-sized window
    {1280, 960, 640, 480, {0, 0, 1280, 960}},        // scale 2
    {1279, 960, 640, 480, {319, 240, 640, 480}},     // one pixel short of 2: scale 1, centred
    {1920, 1080, 640, 480, {320, 60, 1280, 960}},    // desktop fullscreen: 2, centred
    {1920, 1080, 640, 400, {320, 140, 1280, 800}},   // the text screen: 2 by height
    {3840, 2160, 640, 480, {640, 120, 2560, 1920}},  // 4
    {320, 240, 640, 480, {0, 0, 320, 240}},          // smaller than the picture: shrunk, shape kept
    {320, 480, 640, 480, {0, 120, 320, 240}},       {0, 480, 640, 480, {0, 0, 0, 0}},  // a minimised window
};

TEST(viewport, largest_whole_scale_centred) {
    for (const fit_case& c : fit_cases) {
        viewport v = fit_picture(c.window_width, c.window_height, c.picture_width, c.picture_height);
        SCOPED_TRACE(::testing::Message() << c.window_width << "x" << c.window_height << " for " << c.picture_width
                                          << "x" << c.picture_height);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
    }
}

TEST(viewport, first_window_scale) {
    EXPECT_EQ(window_scale_for(800 - 64, 600 - 64, 640, 480), 1);
    EXPECT_EQ(window_scale_for(1920 - 64, 1050 - 64, 640, 480), 2);
    EXPECT_EQ(window_scale_for(3840 - 64, 2100 - 64, 640, 480), 4);
    EXPECT_EQ(window_scale_for(300, 200, 640, 480), 1);  // never below 1
}

}  // namespace
