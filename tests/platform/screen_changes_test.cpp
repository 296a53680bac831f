// What a front end must send: nothing when nothing changed, exactly the
// changed span, everything again after a failed send or a new kind of
// picture, and the text screen's blinking in the phase the front end draws.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_changes.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"

namespace {

struct screen_changes_test : testing::Test {
    std::unique_ptr<screen_picture> picture = std::make_unique<screen_picture>();
    pc_model& model = pc();

    void SetUp() override {
        reset_pc_model();
        model.mode = video_mode::graphics;
        model.background_colour = 1;
        mark_screen_changed();
    }
    void update(bool blink_lit = true) { screen_picture_update(*picture, model, blink_lit, true); }
    void plot(int x, int y, uint8_t colour) {
        model.pixels[y * screen_width + x] = colour;
        note_row_drawn(model, y, x, x);
        mark_screen_changed();
    }
    uint8_t shown(int x, int y) const { return picture->colours[y * picture->size.width + x]; }
    // A first picture, sent.
    void settle() {
        update();
        screen_picture_sent(*picture);
    }
};

void expect_area(const pixel_area& area, int x, int y, int width, int height) {
    EXPECT_EQ(area.x, x);
    EXPECT_EQ(area.y, y);
    EXPECT_EQ(area.width, width);
    EXPECT_EQ(area.height, height);
}

TEST_F(screen_changes_test, first_picture_is_whole_then_nothing_changes) {
    update();
    EXPECT_TRUE(picture->whole);
    expect_area(picture->changed, 0, 0, 640, 480);
    EXPECT_EQ(shown(5, 5), 1) << "colour 0 shows the background";
    screen_picture_sent(*picture);
    EXPECT_FALSE(screen_picture_stale(*picture, model, true, true));
    update();
    EXPECT_TRUE(picture->changed.empty());
    EXPECT_FALSE(picture->whole);
}

TEST_F(screen_changes_test, one_pixel_is_one_span) {
    settle();
    plot(300, 200, 14);
    EXPECT_TRUE(screen_picture_stale(*picture, model, true, true));
    update();
    expect_area(picture->changed, 300, 200, 1, 1);
    EXPECT_EQ(picture->rows[200].first, 300);
    EXPECT_EQ(picture->rows[200].last, 300);
    EXPECT_TRUE(picture->rows[199].empty());
    EXPECT_EQ(shown(300, 200), 14);
    // Back to colour 0: the background again.
    screen_picture_sent(*picture);
    plot(300, 200, 0);
    update();
    EXPECT_EQ(shown(300, 200), 1);
}

// Rows are compared eight columns at a time: the span must still be exact
// at the row's ends and on each side of a word's edge.
TEST_F(screen_changes_test, spans_are_exact_at_row_ends_and_word_edges) {
    const struct {
        int first, last;
    } cases[] = {{0, 0}, {639, 639}, {0, 639}, {7, 8}, {8, 8}, {7, 7}, {631, 632}, {632, 639}, {1, 638}, {15, 16}};
    for (const auto& c : cases) {
        settle();
        plot(c.first, 100, 14);
        plot(c.last, 100, 14);
        update();
        EXPECT_EQ(picture->rows[100].first, c.first) << c.first << ".." << c.last;
        EXPECT_EQ(picture->rows[100].last, c.last) << c.first << ".." << c.last;
        screen_picture_sent(*picture);
        plot(c.first, 100, 0);
        plot(c.last, 100, 0);
    }
}

// Only the columns drawn since a picture looked are compared, and what
// one picture has seen is still there for another that looked earlier.
TEST_F(screen_changes_test, drawn_columns_hold_for_every_picture) {
    screen_picture other;
    settle();
    screen_picture_update(other, model, true, true);
    screen_picture_sent(other);
    plot(10, 60, 14);
    update();
    expect_area(picture->changed, 10, 60, 1, 1);
    screen_picture_sent(*picture);
    plot(600, 60, 14);
    plot(300, 61, 14);
    update();
    expect_area(picture->changed, 300, 60, 301, 2);
    EXPECT_EQ(picture->rows[60].first, 600) << "column 10 was sent already";
    screen_picture_update(other, model, true, true);
    EXPECT_EQ(other.rows[60].first, 10) << "the other picture never had column 10";
    EXPECT_EQ(other.rows[60].last, 600);
    EXPECT_EQ(other.rows[61].first, 300);
    // A later draw in the row: only its columns are looked at again.
    screen_picture_sent(*picture);
    screen_picture_sent(other);
    plot(20, 62, 14);
    update();
    screen_picture_sent(*picture);
    model.pixels[62 * screen_width + 400] = 14;
    plot(21, 62, 14);
    update();
    EXPECT_EQ(picture->rows[62].last, 21);
}

// A front end that shows rows otherwise (a terminal taking texts out of
// the picture) gets its rows in the picture, and the changes of those; a
// filter that changes its mind has the keeper look at rows not drawn on.
TEST_F(screen_changes_test, a_filter_makes_the_picture_and_a_recheck_looks_again) {
    struct hiding {
        uint8_t colour;  // shown as the background in columns 100..199
    } hide{14};
    const screen_row_filter filter{[](void* context, int, uint8_t* row, int first, int end) {
                                       const uint8_t colour = static_cast<hiding*>(context)->colour;
                                       for (int x = first < 100 ? 100 : first; x < 200 && x < end; ++x)
                                           if (row[x] == colour) row[x] = 1;
                                   },
                                   &hide};
    screen_picture_update(*picture, model, true, true, &filter);
    screen_picture_sent(*picture);
    plot(150, 40, 14);
    plot(250, 40, 14);
    screen_picture_update(*picture, model, true, true, &filter);
    EXPECT_EQ(shown(150, 40), 1) << "hidden by the filter";
    EXPECT_EQ(picture->rows[40].first, 250) << "only what the front end shows changed";
    EXPECT_EQ(picture->rows[40].last, 250);
    screen_picture_sent(*picture);

    hide.colour = 15;  // the filter now shows colour 14, though nothing was drawn
    screen_picture_update(*picture, model, true, true, &filter);
    EXPECT_TRUE(picture->changed.empty()) << "an undrawn row is not looked at";
    screen_picture_recheck_area(*picture, 30, 50, 0, screen_width);
    EXPECT_TRUE(screen_picture_stale(*picture, model, true, true));
    screen_picture_update(*picture, model, true, true, &filter);
    EXPECT_EQ(shown(150, 40), 14);
    expect_area(picture->changed, 150, 40, 1, 1);
    screen_picture_sent(*picture);

    // A recheck of a few columns, in a row also drawn on elsewhere since:
    // both are looked at.
    hide.colour = 14;
    plot(400, 40, 14);
    screen_picture_recheck_area(*picture, 40, 41, 145, 155);
    screen_picture_update(*picture, model, true, true, &filter);
    EXPECT_EQ(shown(150, 40), 1) << "the rechecked columns";
    EXPECT_EQ(shown(400, 40), 14) << "the drawn ones";
    EXPECT_EQ(picture->rows[40].first, 150);
    EXPECT_EQ(picture->rows[40].last, 400);
}

// Rows are made eight pixels at a time: every colour keeps its number
// beside a 0, and only 0 becomes the background, wherever it stands.
TEST_F(screen_changes_test, only_colour_zero_shows_as_the_background) {
    settle();
    for (int x = 0; x < screen_width; ++x) plot(x, 50, static_cast<uint8_t>((x * 7 + x / 16) % 16));
    update();
    for (int x = 0; x < screen_width; ++x) {
        const int colour = (x * 7 + x / 16) % 16;
        ASSERT_EQ(shown(x, 50), colour == 0 ? 1 : colour) << "column " << x;
    }
}

TEST_F(screen_changes_test, a_failed_send_is_sent_again_with_what_follows) {
    settle();
    plot(10, 20, 4);
    update();
    // Not sent: the texture would not lock. The next change adds to it.
    EXPECT_TRUE(screen_picture_stale(*picture, model, true, true));
    plot(600, 300, 4);
    update();
    expect_area(picture->changed, 10, 20, 591, 281);
    EXPECT_EQ(picture->rows[20].first, 10);
    EXPECT_EQ(picture->rows[20].last, 10);
    EXPECT_EQ(picture->rows[300].first, 600);
    screen_picture_sent(*picture);
    EXPECT_FALSE(screen_picture_stale(*picture, model, true, true));
}

TEST_F(screen_changes_test, a_new_mode_background_or_loss_sends_everything) {
    settle();
    model.background_colour = 2;
    mark_screen_changed();
    update();
    EXPECT_TRUE(picture->whole);
    EXPECT_EQ(shown(0, 0), 2);
    screen_picture_sent(*picture);

    model.mode = video_mode::text;
    mark_screen_changed();
    update();
    EXPECT_TRUE(picture->whole);
    EXPECT_EQ(picture->size.height, 400);
    expect_area(picture->changed, 0, 0, 640, 400);
    screen_picture_sent(*picture);

    screen_picture_forget(*picture);
    EXPECT_TRUE(screen_picture_stale(*picture, model, true, true));
    update();
    expect_area(picture->changed, 0, 0, 640, 400);
}

TEST_F(screen_changes_test, text_blinks_in_the_phase_the_front_end_draws) {
    model.mode = video_mode::text;
    model.cursor_visible = false;
    model.cells[2 * text_columns + 3] = {'A', 0x80 | 0x0F};
    mark_screen_changed();
    settle();
    EXPECT_TRUE(picture->text_blinks);
    EXPECT_FALSE(screen_picture_stale(*picture, model, true, true));
    EXPECT_TRUE(screen_picture_stale(*picture, model, false, true));
    update(false);
    // Only the blinking cell's ink changed, inside its 8x16 cell.
    const pixel_area area = picture->changed;
    EXPECT_GE(area.x, 3 * 8);
    EXPECT_LE(area.x + area.width, 4 * 8);
    EXPECT_GE(area.y, 2 * 16);
    EXPECT_LE(area.y + area.height, 3 * 16);
    EXPECT_FALSE(area.empty());
    // The cursor is hidden: its phase changes nothing.
    screen_picture_sent(*picture);
    EXPECT_FALSE(screen_picture_stale(*picture, model, false, false));
}

// A blink alone redraws only the cells it shows; the picture must still be
// the whole screen in that phase.
TEST_F(screen_changes_test, blink_phases_alone_keep_the_whole_picture_right) {
    model.mode = video_mode::text;
    model.cells[2 * text_columns + 3] = {'A', 0x80 | 0x1F};
    model.cells[text_columns * text_rows - 1] = {'z', 0x80 | 0x4E};
    model.cells[10 * text_columns + 5] = {'q', 0x07};
    model.cursor_row = 10;
    model.cursor_column = 5;
    mark_screen_changed();
    settle();
    std::vector<uint8_t> whole(screen_width * screen_height);
    const bool phases[][2] = {{false, true}, {false, false}, {true, false}, {true, true}, {false, true}};
    for (const auto& phase : phases) {
        screen_picture_update(*picture, model, phase[0], phase[1]);
        screen_picture_sent(*picture);
        render_screen_indexed(model, whole.data(), phase[0], phase[1]);
        EXPECT_EQ(std::memcmp(picture->colours, whole.data(), text_picture_width * text_picture_height), 0)
            << "characters " << (phase[0] ? "lit" : "off") << ", cursor " << (phase[1] ? "drawn" : "not");
    }
}

// The keeper looks only at rows the drawing calls wrote since it last
// looked: every kind of call must leave it with the whole screen.
TEST(screen_changes_drawing, rows_written_by_every_drawing_call_are_seen) {
    installed_fake_host fake;
    start_graphics(1);
    auto picture = std::make_unique<screen_picture>();
    screen_picture_update(*picture, pc(), true, true);
    screen_picture_sent(*picture);
    std::mt19937 random{7};
    const auto any = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
    std::vector<uint8_t> whole(screen_width * screen_height);
    for (int round = 0; round < 300; ++round) {
        setcolor(static_cast<int16_t>(any(0, 15)));
        setfillstyle(static_cast<int16_t>(any(0, 11)), static_cast<int16_t>(any(0, 15)));
        setlinestyle(any(0, 1) != 0 ? 4 : 0, 0xF0F0, any(0, 1) != 0 ? 3 : 1);
        const int16_t x = static_cast<int16_t>(any(-50, 690)), y = static_cast<int16_t>(any(-50, 530));
        switch (round % 6) {
        case 0: bar(x, y, static_cast<int16_t>(x + any(-80, 80)), static_cast<int16_t>(y + any(-80, 80))); break;
        case 1: line(x, y, static_cast<int16_t>(any(-50, 690)), static_cast<int16_t>(any(-50, 530))); break;
        case 2: circle(x, y, static_cast<uint16_t>(any(0, 90))); break;
        case 3:
            pieslice(x, y, static_cast<int16_t>(any(0, 359)), static_cast<int16_t>(any(0, 720)),
                     static_cast<uint16_t>(any(0, 60)));
            break;
        case 4: bar3d(x, y, static_cast<int16_t>(x + any(0, 60)), static_cast<int16_t>(y + any(0, 60)), 20, 1); break;
        default:
            settextstyle(static_cast<int16_t>(any(0, 1) != 0 ? triplex_font : default_font), horiz_dir,
                         static_cast<int16_t>(any(1, 6)));
            outtextxy(x, y, "09:59");
        }
        if (any(0, 2) != 0) continue;  // several calls between looks, too
        screen_picture_update(*picture, pc(), true, true);
        screen_picture_sent(*picture);
        render_screen_indexed(pc(), whole.data(), true, true);
        ASSERT_EQ(std::memcmp(picture->colours, whole.data(), whole.size()), 0) << "after call " << round;
    }
}

}  // namespace
