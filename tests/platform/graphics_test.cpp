/*
 * Draws through the graphics calls and compares the pixels left in the PC model with shapes worked
 * out here. Helpers turn the screen into sets of points, by colour or as everything not
 * background, so a check covers stray pixels as well as missing ones. Tests on the fixture begin
 * with graphics started and an empty screen, and clear the pixels between drawings while the
 * settings carry over. The last test works without the fixture, since it needs graphics not yet
 * started or already closed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"

namespace {

using point = std::pair<int, int>;  // x, y

// Has no bounds check: x must be 0 to 639 and y 0 to 479.
uint8_t pixel_at(int x, int y) { return pc().pixels[y * screen_width + x]; }

// Every pixel not showing the background.
std::set<point> drawn_pixels() {
    // A background pixel holds 0 whatever colour start_graphics was given, so the background's
    // colour does not matter here.
    std::set<point> drawn;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (pixel_at(x, y) != 0) drawn.insert({x, y});
    return drawn;
}

std::set<point> pixels_of_colour(uint8_t colour) {
    std::set<point> found;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            if (pixel_at(x, y) == colour) found.insert({x, y});
    return found;
}

// Counts without building a set, for checks that take in the whole screen.
size_t count_of_colour(uint8_t colour) {
    return static_cast<size_t>(std::count(pc().pixels, pc().pixels + screen_width * screen_height, colour));
}

// Both edges are included, so equal corners give one point.
std::set<point> rectangle_points(int left, int top, int right, int bottom) {
    std::set<point> points;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) points.insert({x, y});
    return points;
}

// Writes the pixels directly and not through a drawing call, so colours, styles and the screen's
// version stay as they were.
void clear_pixels() { std::memset(pc().pixels, 0, sizeof pc().pixels); }

// Compared whole, so the closing line break is part of what must be printed.
const char not_initialized_message[] = "BGI Error: Graphics not initialized (use 'initgraph')\n";

class graphics_test : public testing::Test {
protected:
    installed_fake_host fake_;
    // Background 3 is neither 0 nor a default the later checks could mistake for it.
    void SetUp() override { start_graphics(3); }
};

TEST_F(graphics_test, fill_patterns_are_opaque_tiles_aligned_to_the_screen) {
    struct pattern_case {
        int pattern;
        std::array<uint8_t, 8> rows;
    };
    const std::array<uint8_t, 8> solid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const pattern_case cases[] = {
        {0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {1, solid},
        {2, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
        {3, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {4, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
        {5, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
        {6, {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}},
        {7, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
        {8, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {9, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
        {10, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
        // Numbers outside the table fill solid.
        {-1, solid},
        {11, solid},
        {12, solid},
        {300, solid},
    };
    // Deliberately not on a multiple of 8, so a pattern anchored at the
    // bar's corner instead of the screen shows up.
    const int left = 13, top = 21, right = 37, bottom = 42;
    for (const pattern_case& c : cases) {
        SCOPED_TRACE("pattern " + std::to_string(c.pattern));
        // Paint under and around the bar first: clear bits must overwrite it.
        setfillstyle(solid_fill, 5);
        // Two pixels wider on each side than the bar under test, so that spilling over an edge
        // would be seen.
        bar(left - 2, top - 2, right + 2, bottom + 2);
        setfillstyle(static_cast<int16_t>(c.pattern), 14);
        bar(left, top, right, bottom);
        for (int y = top - 2; y <= bottom + 2; ++y)
            for (int x = left - 2; x <= right + 2; ++x) {
                const bool inside = x >= left && x <= right && y >= top && y <= bottom;
                // The tile's row comes from y and its highest bit is the leftmost pixel. For
                // pattern 3 at (18, 21), row 21 % 8 = 5 is 0x20 and the shift is 7 - 2 = 5, which
                // gives 1; at (13, 21) the shift is 2 and gives 0.
                const bool bit = (c.rows[y % 8] >> (7 - x % 8)) & 1;
                // A clear bit inside must show 0 and not the 5 painted before, which is what makes
                // the pattern opaque.
                const uint8_t expected = !inside ? 5 : bit ? 14 : 0;
                ASSERT_EQ(pixel_at(x, y), expected) << "at " << x << "," << y;
            }
    }
}

TEST_F(graphics_test, bar_fills_its_edges_whichever_corners_come_first) {
    // The same rectangle by each pair of opposite corners, in both orders.
    const std::array<int, 4> corner_orders[] = {{10, 20, 15, 22}, {15, 22, 10, 20}, {15, 20, 10, 22}, {10, 22, 15, 20}};
    for (const auto& c : corner_orders) {
        clear_pixels();
        bar(static_cast<int16_t>(c[0]), static_cast<int16_t>(c[1]), static_cast<int16_t>(c[2]),
            static_cast<int16_t>(c[3]));
        EXPECT_EQ(drawn_pixels(), rectangle_points(10, 20, 15, 22))
            << c[0] << "," << c[1] << "," << c[2] << "," << c[3];
    }
    clear_pixels();
    // Equal corners still fill one pixel, not nothing.
    bar(7, 9, 7, 9);
    EXPECT_EQ(drawn_pixels(), (std::set<point>{{7, 9}}));
}

// A shape pushed partly off an edge must show exactly the on-screen part of
// the same shape drawn fully on the screen.
TEST_F(graphics_test, shapes_past_the_edges_are_clipped_exactly) {
    // Each shape takes a shift, so one description serves for the whole drawing and its moved
    // copies.
    struct shape {
        const char* name;
        std::function<void(int dx, int dy)> draw;
    };
    // Outline and fill get different colours, so a fill pixel in place of an outline one is
    // noticed.
    setcolor(1);
    setfillstyle(solid_fill, 14);
    const shape shapes[] = {
        {"bar",
         [](int dx, int dy) {
             bar(static_cast<int16_t>(100 + dx), static_cast<int16_t>(100 + dy), static_cast<int16_t>(180 + dx),
                 static_cast<int16_t>(150 + dy));
         }},
        {"bar3d",
         [](int dx, int dy) {
             bar3d(static_cast<int16_t>(100 + dx), static_cast<int16_t>(120 + dy), static_cast<int16_t>(180 + dx),
                   static_cast<int16_t>(170 + dy), 30, 1);
         }},
        {"line",
         [](int dx, int dy) {
             line(static_cast<int16_t>(90 + dx), static_cast<int16_t>(95 + dy), static_cast<int16_t>(200 + dx),
                  static_cast<int16_t>(160 + dy));
         }},
        {"steep line",
         [](int dx, int dy) {
             line(static_cast<int16_t>(150 + dx), static_cast<int16_t>(90 + dy), static_cast<int16_t>(110 + dx),
                  static_cast<int16_t>(200 + dy));
         }},
        {"circle", [](int dx, int dy) { circle(static_cast<int16_t>(140 + dx), static_cast<int16_t>(140 + dy), 45); }},
        {"disc",
         [](int dx, int dy) { pieslice(static_cast<int16_t>(140 + dx), static_cast<int16_t>(140 + dy), 0, 360, 45); }},
        {"slice",
         [](int dx, int dy) { pieslice(static_cast<int16_t>(140 + dx), static_cast<int16_t>(140 + dy), 30, 250, 45); }},
    };
    // Shifts that push the shapes past each edge of the screen.
    const point shifts[] = {{-136, 0}, {0, -136}, {528, 0}, {0, 368}, {-136, 368}};
    for (const shape& s : shapes) {
        clear_pixels();
        s.draw(0, 0);
        // A copy, because the moved drawings overwrite the screen. At shift 0 the shapes must lie
        // fully on it, or the parts cut off would be missing from the expectation.
        const std::vector<uint8_t> whole(pc().pixels, pc().pixels + screen_width * screen_height);
        for (const point& shift : shifts) {
            SCOPED_TRACE(std::string(s.name) + " moved by " + std::to_string(shift.first) + "," +
                         std::to_string(shift.second));
            clear_pixels();
            s.draw(shift.first, shift.second);
            for (int y = 0; y < screen_height; ++y)
                for (int x = 0; x < screen_width; ++x) {
                    // Looks up where a pixel came from: with a shift of -136, column 0 shows what
                    // stood at column 136. A source off the screen had nothing drawn, so
                    // background is expected.
                    const int from_x = x - shift.first, from_y = y - shift.second;
                    const bool had = from_x >= 0 && from_x < screen_width && from_y >= 0 && from_y < screen_height;
                    const uint8_t expected = had ? whole[static_cast<size_t>(from_y) * screen_width + from_x] : 0;
                    ASSERT_EQ(pixel_at(x, y), expected) << "at " << x << "," << y;
                }
        }
    }
}

TEST_F(graphics_test, extreme_coordinates_draw_only_what_reaches_the_screen) {
    // The width, 65535, does not fit in the 16 bits of a coordinate, so the sizes need a wider
    // type. The fixture sets no fill, and the start-up one is solid in 15.
    bar(-32768, -32768, 32767, 32767);
    EXPECT_EQ(count_of_colour(15), size_t{screen_width * screen_height});

    clear_pixels();
    // Keeps columns 0 to 3 and rows 0 to 2 of a bar that begins off the screen.
    bar(-5, -7, 3, 2);
    EXPECT_EQ(drawn_pixels(), rectangle_points(0, 0, 3, 2));

    clear_pixels();
    line(-32768, 100, 32767, 100);
    EXPECT_EQ(drawn_pixels(), rectangle_points(0, 100, 639, 100));

    std::set<point> diagonal;
    // The line passes through (0, 0) at 45 degrees and leaves by the bottom edge, so the height
    // limits it to 480 pixels.
    for (int i = 0; i < screen_height; ++i) diagonal.insert({i, i});
    clear_pixels();
    line(-32768, -32768, 32767, 32767);
    EXPECT_EQ(drawn_pixels(), diagonal);

    // Far off the screen in every direction: nothing, and no crash.
    clear_pixels();
    // These bars end one pixel short of the left edge or begin one past the right and bottom
    // edges, so a limit wrong by one would show.
    bar(-32768, -32768, -1, 32767);
    bar(640, -32768, 32767, 32767);
    bar(-32768, 480, 32767, 32767);
    line(-32768, -1, 32767, -1);
    // The ring is so large that it passes outside the screen on every side, although its centre is
    // in the middle.
    circle(320, 240, 65535);
    circle(-32768, 32767, 65535);
    // The depth is added to corners already at the limits of 16 bits.
    bar3d(32767, 32767, 32767, 32767, 32767, 1);
    bar3d(-32768, -32768, -32768, -32768, -32768, 1);
    pieslice(-32768, -32768, 0, 90, 100);
    EXPECT_TRUE(drawn_pixels().empty());

    // A disc bigger than the screen covers all of it but its radius.
    setcolor(1);
    setfillstyle(solid_fill, 14);
    pieslice(320, 240, 0, 360, 65535);
    // The radius runs right from the centre, columns 320 to 639. Those 320 pixels are then missing
    // from the fill in the next check.
    EXPECT_EQ(pixels_of_colour(1), rectangle_points(320, 240, 639, 240));
    EXPECT_EQ(count_of_colour(14), size_t{screen_width * screen_height - 320});
    // For this call and the next the test asks only that they return: one has its end angle below
    // its start, the other angles at the limits of 16 bits.
    pieslice(32767, -32768, 90, 45, 65535);
    pieslice(-32768, 32767, -32768, 32767, 65535);
}

// The pixels of one segment as draw_line_pixels gives them.
std::set<point> segment_pixels(int x1, int y1, int x2, int y2) {
    // Cleared before so that only the segment is found, and again after so that the caller's own
    // drawing begins on an empty screen.
    clear_pixels();
    draw_line_pixels(x1, y1, x2, y2, 1);
    std::set<point> pixels = drawn_pixels();
    clear_pixels();
    return pixels;
}

// The case of the title screen's clock picture.
TEST_F(graphics_test, bar3d_draws_the_title_case) {
    // Front face, then the depth: 50 right and 37 up.
    const std::array<int, 4> edges[] = {
        {150, 180, 460, 180}, {460, 180, 460, 280}, {460, 280, 150, 280}, {150, 280, 150, 180}, {460, 280, 510, 243},
        {510, 243, 510, 143}, {510, 143, 200, 143}, {200, 143, 150, 180}, {460, 180, 510, 143},
    };
    std::set<point> outline;
    // The outline is the union of nine segments, with shared corners counted once. It uses the
    // line pixels themselves, so slanted edges need no tolerance.
    for (const auto& e : edges)
        for (const point& p : segment_pixels(e[0], e[1], e[2], e[3])) outline.insert(p);

    setcolor(1);
    setfillstyle(solid_fill, 6);
    bar3d(150, 180, 460, 280, 50, 1);

    EXPECT_EQ(pixels_of_colour(1), outline);
    // The fill stops one pixel inside the front face, leaving the outline whole.
    EXPECT_EQ(pixels_of_colour(6), rectangle_points(151, 181, 459, 279));
    // The top face and the right side stay background.
    EXPECT_EQ(pixel_at(330, 160), 0);
    EXPECT_EQ(pixel_at(485, 200), 0);
}

TEST_F(graphics_test, bar3d_without_top_leaves_the_top_open) {
    setcolor(1);
    setfillstyle(solid_fill, 6);
    // The last argument, 0, leaves out the top. The depth edges of the right side remain, which
    // the first two checks confirm.
    bar3d(150, 180, 460, 280, 50, 0);
    EXPECT_EQ(pixel_at(510, 243), 1);
    EXPECT_EQ(pixel_at(510, 143), 1);
    EXPECT_EQ(pixel_at(300, 143), 0);  // no back edge of the top
    EXPECT_EQ(pixel_at(200, 143), 0);
    EXPECT_EQ(pixel_at(485, 162), 0);  // no slant from the top right corner
    // Halfway up the slant from (150, 180) to (200, 143): 25 across, and 18.5 up rounds to row
    // 162.
    EXPECT_EQ(pixel_at(175, 162), 0);
}

TEST_F(graphics_test, full_pieslice_is_an_outlined_disc_with_a_radius_to_the_right) {
    setcolor(1);
    setfillstyle(solid_fill, 14);
    pieslice(230, 230, 0, 360, 40);

    const std::set<point> blue = pixels_of_colour(1);
    const std::set<point> yellow = pixels_of_colour(14);
    for (int x = 230; x <= 270; ++x) EXPECT_TRUE(blue.count({x, 230})) << "radius pixel " << x;
    // The ring's extreme points, 40 from the centre in each direction.
    for (const point& p : {point{230, 190}, point{230, 270}, point{190, 230}, point{270, 230}})
        EXPECT_TRUE(blue.count(p)) << p.first << "," << p.second;

    for (int y = 180; y <= 280; ++y)
        for (int x = 180; x <= 280; ++x) {
            // Sorts pixels by their true distance. Between 39 and 40.5 the outline's rounding
            // decides, so that band is left unchecked, as is the radius.
            const double distance = std::hypot(x - 230, y - 230);
            const bool on_radius = y == 230 && x >= 230;
            if (distance > 40.5) {
                EXPECT_EQ(pixel_at(x, y), 0) << x << "," << y;
            } else if (distance < 39.0 && !on_radius) {
                EXPECT_EQ(pixel_at(x, y), 14) << x << "," << y;
            }
        }
    // Outline plus radius make a thin line, not a band.
    EXPECT_LT(blue.size(), size_t{300});
    // The two colours account for everything drawn, so no third colour has slipped in.
    EXPECT_EQ(blue.size() + yellow.size(), drawn_pixels().size());
}

TEST_F(graphics_test, pieslice_angles_run_counter_clockwise_from_the_right) {
    setcolor(1);
    setfillstyle(solid_fill, 14);
    pieslice(100, 100, 0, 90, 20);
    // Rows count downwards, so up means a smaller y.
    EXPECT_EQ(pixel_at(110, 90), 14);  // up and right is inside
    // One point in each of the other three quarters, which must stay empty.
    for (const point& p : {point{90, 90}, point{90, 110}, point{110, 110}})
        EXPECT_EQ(pixel_at(p.first, p.second), 0) << p.first << "," << p.second;
    // Both straight edges are drawn in the outline's colour from the centre out to the arc, 21
    // pixels each.
    for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(pixel_at(100 + i, 100), 1) << "radius along 0 degrees";
        EXPECT_EQ(pixel_at(100, 100 - i), 1) << "radius along 90 degrees";
    }
    // 20 * cos 45 is about 14.1, which puts the arc at 14 right and 14 up.
    EXPECT_EQ(pixel_at(114, 86), 1);  // on the arc, at 45 degrees
    EXPECT_EQ(pixel_at(86, 86), 0);   // the arc stops at the slice

    // An end angle below the start wraps round: 270 to 0 is the lower right.
    clear_pixels();
    // The angle 270 points straight down, and the slice goes on counter-clockwise to 0.
    pieslice(100, 100, 270, 0, 20);
    EXPECT_EQ(pixel_at(110, 110), 14);
    EXPECT_EQ(pixel_at(110, 90), 0);
    EXPECT_EQ(pixel_at(90, 110), 0);
}

TEST_F(graphics_test, circle_is_a_thin_symmetric_ring) {
    setcolor(1);
    circle(100, 100, 2);
    std::set<point> ring;
    for (const point& p : rectangle_points(98, 98, 102, 102)) {
        const int dx = std::abs(p.first - 100), dy = std::abs(p.second - 100);
        // Takes the border of a 5 by 5 square without its four corners: 16 - 4 = 12 pixels.
        if (std::max(dx, dy) == 2 && !(dx == 2 && dy == 2)) ring.insert(p);
    }
    EXPECT_EQ(drawn_pixels(), ring);

    clear_pixels();
    circle(300, 200, 40);
    const std::set<point> big = drawn_pixels();
    for (const point& p : big) {
        const int dx = p.first - 300, dy = p.second - 200;
        // Allows a little over half a pixel, the most that rounding to whole pixels should cost.
        EXPECT_NEAR(std::hypot(dx, dy), 40.0, 0.6) << dx << "," << dy;
        // Mirrors left to right, top to bottom and across the diagonal. Since this runs for each
        // pixel of the ring, the three together give all eight matching parts.
        for (const point& mirror : {point{-dx, dy}, point{dx, -dy}, point{dy, dx}})
            EXPECT_TRUE(big.count({300 + mirror.first, 200 + mirror.second})) << dx << "," << dy;
    }
    // Closed: every row and column the circle spans has a pixel of it.
    for (int offset = -40; offset <= 40; ++offset) {
        // Starts anew for each offset, so one row's pixel cannot stand in for another's.
        bool in_row = false, in_column = false;
        for (const point& p : big) {
            in_row = in_row || p.second == 200 + offset;
            in_column = in_column || p.first == 300 + offset;
        }
        EXPECT_TRUE(in_row && in_column) << offset;
    }

    clear_pixels();
    // Radius 0 is a single pixel at the centre.
    circle(50, 60, 0);
    EXPECT_EQ(drawn_pixels(), (std::set<point>{{50, 60}}));
}

// Stroked text is erased by drawing it again, so its segments must give the
// same pixels whichever end comes first and wherever they are placed.
TEST_F(graphics_test, line_pixels_are_repeatable) {
    // Covers a single point, level, upright and diagonal lines, and slopes that pass exactly
    // halfway between two pixels, where the rounding has to choose.
    const std::array<int, 4> segments[] = {
        {10, 10, 10, 10}, {10, 10, 30, 10}, {10, 10, 10, 30}, {10, 10, 14, 12}, {10, 10, 12, 14}, {10, 30, 14, 28},
        {10, 10, 13, 11}, {10, 10, 31, 17}, {40, 10, 10, 25}, {10, 10, 30, 30}, {20, 10, 10, 13}, {10, 10, 15, 12},
    };
    const auto pixels_of = [](int x1, int y1, int x2, int y2) {
        clear_pixels();
        draw_line_pixels(x1, y1, x2, y2, 9);
        return drawn_pixels();
    };
    for (const auto& s : segments) {
        SCOPED_TRACE(std::to_string(s[0]) + "," + std::to_string(s[1]) + " to " + std::to_string(s[2]) + "," +
                     std::to_string(s[3]));
        const std::set<point> forward = pixels_of(s[0], s[1], s[2], s[3]);
        // The ends are swapped, and the halfway cases must still fall on the same side.
        EXPECT_EQ(pixels_of(s[2], s[3], s[0], s[1]), forward);

        std::set<point> moved;
        // Neither 203 nor 117 is a multiple of 8, so a result that depended on alignment would
        // differ.
        for (const point& p : forward) moved.insert({p.first + 203, p.second + 117});
        EXPECT_EQ(pixels_of(s[0] + 203, s[1] + 117, s[2] + 203, s[3] + 117), moved);

        // Both ends, one pixel per step of the longer axis, no gaps, each
        // pixel within half a pixel of the ideal line along the shorter axis.
        EXPECT_TRUE(forward.count({s[0], s[1]}) && forward.count({s[2], s[3]}));
        const int dx = s[2] - s[0], dy = s[3] - s[1];
        // A line from (10, 10) to (14, 12) has 4 steps and must have 5 pixels, one in each column.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        EXPECT_EQ(forward.size(), size_t(steps + 1));
        // A single point is skipped, because the slope below would divide by zero.
        for (const point& p : steps == 0 ? std::set<point>{} : forward) {
            if (std::abs(dx) >= std::abs(dy)) {
                // On that same line, column 11 has its ideal at 10.5. Row 10 or 11 passes here,
                // and the swapped drawing above shows that the choice is steady.
                const double ideal = s[1] + double(p.first - s[0]) * dy / dx;
                EXPECT_LE(std::abs(p.second - ideal), 0.5);
            } else {
                const double ideal = s[0] + double(p.second - s[1]) * dx / dy;
                EXPECT_LE(std::abs(p.first - ideal), 0.5);
            }
        }

        // line() in the start-up style draws the same pixels.
        clear_pixels();
        setcolor(9);
        line(static_cast<int16_t>(s[0]), static_cast<int16_t>(s[1]), static_cast<int16_t>(s[2]),
             static_cast<int16_t>(s[3]));
        EXPECT_EQ(drawn_pixels(), forward);
    }
}

TEST_F(graphics_test, line_style_pattern_and_thickness_apply_to_line) {
    setlinestyle(4, 0xFF00, 1);  // a user pattern: 8 on, 8 off
    // The 16 bits of the pattern are used twice over 32 pixels, so columns 0 to 7 and 16 to 23 are
    // drawn.
    line(0, 50, 31, 50);
    std::set<point> expected = rectangle_points(0, 50, 7, 50);
    for (const point& p : rectangle_points(16, 50, 23, 50)) expected.insert(p);
    EXPECT_EQ(drawn_pixels(), expected);

    clear_pixels();
    // The pattern argument is 0, yet the line must be unbroken: solid_line does not use it.
    setlinestyle(solid_line, 0, 3);
    line(10, 50, 30, 50);
    // Thickness adds one row above and one below and does not lengthen the line.
    EXPECT_EQ(drawn_pixels(), rectangle_points(10, 49, 30, 51));
}

TEST_F(graphics_test, start_up_resets_every_setting_and_closegraph_restores_the_text_screen) {
    EXPECT_EQ(pc().mode, video_mode::graphics);
    EXPECT_EQ(pc().background_colour, 3);
    // Exactly one change is recorded, so starting up does not pass through another mode.
    EXPECT_EQ(fake_.front_end.mode_changes, (std::vector<mode_change>{{video_mode::graphics, 3}}));

    // Moves the settings away from their start-up values, so that the second start has something
    // to undo.
    setcolor(4);
    setfillstyle(alternating_fill, 2);
    setlinestyle(4, 0x00FF, 3);
    settextstyle(triplex_font, horiz_dir, 4);
    settextjustify(centre_text, centre_text);
    bar(0, 0, 639, 479);
    // Disturbs the text side as well, a cell, the cursor and the attribute, so that closegraph is
    // seen to restore each.
    pc().cells[5] = {'x', 0x1E};
    pc().cursor_row = 12;
    pc().cursor_column = 40;
    pc().cursor_visible = false;
    pc().text_attribute = 0x1E;

    closegraph();
    EXPECT_EQ(pc().mode, video_mode::text);
    EXPECT_FALSE(pc().graphics_initialized);
    for (const text_cell& cell : pc().cells) {
        ASSERT_EQ(cell.character, ' ');
        ASSERT_EQ(cell.attribute, 0x07);
    }
    EXPECT_EQ(pc().cursor_row, 0);
    EXPECT_EQ(pc().cursor_column, 0);
    EXPECT_TRUE(pc().cursor_visible);
    EXPECT_EQ(pc().text_attribute, 0x07);
    EXPECT_EQ(fake_.front_end.mode_changes.back(), (mode_change{video_mode::text, 0}));

    start_graphics(15);
    EXPECT_EQ(pc().background_colour, 15);
    EXPECT_TRUE(drawn_pixels().empty());
    // A reference to the live settings, taken after the second start.
    const graphics_settings& settings = pc().graphics;
    EXPECT_EQ(settings.font, default_font);
    EXPECT_EQ(settings.size, 1);
    EXPECT_EQ(settings.direction, horiz_dir);
    EXPECT_EQ(settings.justify_horizontal, left_text);
    EXPECT_EQ(settings.justify_vertical, top_text);
    // Drawing shows colour 15, solid fill in 15, solid thin lines.
    line(0, 10, 20, 10);
    // Covers two whole 8 by 8 tiles, so a pattern left from before would show gaps.
    bar(0, 20, 15, 27);
    std::set<point> expected = rectangle_points(0, 10, 20, 10);
    for (const point& p : rectangle_points(0, 20, 15, 27)) expected.insert(p);
    // Equal to both sets: colour 15 where expected, and no pixel of another colour anywhere.
    EXPECT_EQ(pixels_of_colour(15), expected);
    EXPECT_EQ(drawn_pixels(), expected);
}

TEST_F(graphics_test, every_drawing_call_marks_the_screen_changed_once) {
    // Includes calls built from several parts, such as bar3d with its fill and edges, which must
    // still count as one change.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"bar", [] { bar(0, 0, 100, 100); }},
        {"bar3d", [] { bar3d(100, 100, 200, 200, 20, 1); }},
        {"line", [] { line(0, 0, 300, 200); }},
        {"circle", [] { circle(200, 200, 50); }},
        {"pieslice", [] { pieslice(200, 200, 10, 300, 50); }},
        {"setbkcolor", [] { setbkcolor(5); }},
    };
    for (const auto& [name, call] : calls) {
        const uint32_t before = pc().screen_version;
        call();
        // Exactly one more: no rise would hide the change, and a larger one would count parts of a
        // drawing separately.
        EXPECT_EQ(pc().screen_version, before + 1) << name;
    }
}

TEST(graphics_before_start_up, every_call_ends_the_program_with_255) {
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"setbkcolor", [] { setbkcolor(1); }},
        {"setcolor", [] { setcolor(1); }},
        {"setfillstyle", [] { setfillstyle(1, 1); }},
        {"setlinestyle", [] { setlinestyle(0, 0, 1); }},
        {"settextstyle", [] { settextstyle(1, 0, 1); }},
        {"settextjustify", [] { settextjustify(1, 1); }},
        {"outtextxy", [] { outtextxy(10, 10, "x"); }},
        {"bar", [] { bar(0, 0, 10, 10); }},
        {"bar3d", [] { bar3d(0, 0, 10, 10, 5, 1); }},
        {"pieslice", [] { pieslice(50, 50, 0, 360, 10); }},
        {"circle", [] { circle(50, 50, 10); }},
        {"line", [] { line(0, 0, 10, 10); }},
        {"closegraph", [] { closegraph(); }},
    };
    // Runs the whole list twice, as closegraph must bring back the state in which calls are
    // refused.
    for (const bool after_closegraph : {false, true}) {
        for (const auto& [name, call] : calls) {
            SCOPED_TRACE(std::string(name) + (after_closegraph ? " after closegraph" : " before start-up"));
            // A fresh PC and front end for each call, so its text and state owe nothing to the
            // call before.
            installed_fake_host fake;
            if (after_closegraph) {
                start_graphics(3);
                closegraph();
            }
            // Copied before the call, so the check needs no assumption about what the screen held.
            const std::vector<uint8_t> before(pc().pixels, pc().pixels + screen_width * screen_height);
            // Stays -1 if the call returns instead of ending the program. The fake front end
            // throws where a real one would exit, which lets the loop go on to the next call.
            int exit_code = -1;
            try {
                call();
            } catch (const program_ended& ended) {
                exit_code = ended.exit_code;
            }
            EXPECT_EQ(exit_code, 255);
            EXPECT_EQ(fake.front_end.stdout_text, not_initialized_message);
            EXPECT_TRUE(std::equal(before.begin(), before.end(), pc().pixels)) << "nothing drawn";
        }
    }
}

}  // namespace
