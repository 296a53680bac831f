/*
 * Checks where outtextxy puts its pixels for the stroked and bitmap fonts, mostly by comparing
 * whole screens. A test draws the text under test, takes a snapshot() and compares it with a
 * reference drawn another way: character by character, left- and bottom-justified, or from a glyph
 * table. All these drawings share the one pixel array in pc(), so a reference must be copied out
 * before the screen is filled again for the next drawing. Where only the extent matters, ink()
 * measures the box of pixels that differ from the background.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/private/fonts/bitmap_fonts.h"
#include "platform/private/fonts/stroke_fonts.h"
#include "platform/private/graphics_internal.h"
#include "platform/program/graphics.h"

namespace {

// Graphics is started with this colour, fill_screen() usually clears to it, and ink() takes any
// other value as ink, so drawing in it erases.
constexpr uint8_t background = 15;
using picture = std::vector<uint8_t>;

// Copies the pixels by value, one byte each, so that the picture outlasts later drawing.
picture snapshot() { return picture(pc().pixels, pc().pixels + sizeof pc().pixels); }

// Writes the pixel array directly, so clearing the screen does not depend on the drawing calls
// under test.
void fill_screen(uint8_t colour) { std::memset(pc().pixels, colour, sizeof pc().pixels); }

struct text_style {
    int font;
    int size;
    int horizontal = left_text;
    int vertical = top_text;
};

// Sets font, size, justification and colour anew on each call, because the library keeps them
// between calls and a previous case would otherwise leak into the next.
void draw(const text_style& style, int x, int y, const char* text, uint8_t colour) {
    settextstyle(static_cast<int16_t>(style.font), horiz_dir, static_cast<int16_t>(style.size));
    settextjustify(static_cast<int16_t>(style.horizontal), static_cast<int16_t>(style.vertical));
    setcolor(colour);
    outtextxy(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
}

// Starts inside out, so that the first ink pixel sets all four edges. The edges are inclusive, and
// a blank screen leaves left at screen_width and right at -1.
struct ink_box {
    int left = screen_width, right = -1, top = screen_height, bottom = -1;
};

ink_box ink() {
    ink_box box;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            if (pc().pixels[y * screen_width + x] == background) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// The screen that drawing `text` alone, left- and bottom-justified at
// (x, baseline), gives: the reference for where a justified text must go.
picture left_bottom_picture(int font, int size, int x, int baseline, const char* text) {
    // Clears the shared screen and leaves the reference text on it, so callers have to fill the
    // screen again before they draw the text under test.
    fill_screen(background);
    draw({font, size, left_text, bottom_text}, x, baseline, text, 9);
    return snapshot();
}

// Adds up the unscaled advances; the caller applies the scale. The glyph pointer is used without a
// check, so each character of the text must exist in the font. The cast keeps codes above 127 from
// becoming negative where char is signed.
int stroke_width_units(const stroke_font& font, const char* text) {
    int units = 0;
    for (const char* c = text; *c != '\0'; ++c)
        units += find_stroke_glyph(font, static_cast<unsigned char>(*c))->advance;
    return units;
}

class text_test : public testing::Test {
protected:
    installed_fake_host fake_;
    void SetUp() override {
        start_graphics(background);
        fill_screen(background);
    }
};

TEST_F(text_test, drawing_a_text_again_in_the_background_colour_removes_every_pixel) {
    struct overdraw_case {
        text_style style;
        int x, y;
        const char* text;
    };
    const overdraw_case cases[] = {
        {{triplex_font, 5}, 0, 300, "01:29:59"},
        {{triplex_font, 5}, 460, 300, "23:48:07"},
        {{triplex_font, 5}, 530, 100, "Black"},
        {{triplex_font, 5}, 197, 130, "***paused***"},
        {{triplex_font, 1}, 460, 440, "White out of time."},
        {{triplex_font, 1, centre_text, top_text}, 316, 440, "117"},
        {{triplex_font, 4, centre_text, centre_text}, 316, 354, "Ann Example, 1991"},
        {{gothic_font, 9, centre_text, centre_text}, 320, 50, "Kalvendrome"},
        {{default_font, 1}, 260, 30, "Word Game Mode"},
    };
    // One blank picture serves all the cases, since each case has to end with the screen blank
    // again.
    const picture blank = snapshot();
    for (const overdraw_case& c : cases) {
        SCOPED_TRACE(c.text);
        draw(c.style, c.x, c.y, c.text, 9);
        // A text that drew nothing would pass the erase check below as well, so the first draw
        // must be seen to change the screen.
        ASSERT_NE(snapshot(), blank);
        draw(c.style, c.x, c.y, c.text, background);
        EXPECT_EQ(snapshot(), blank);
    }
}

TEST_F(text_test, a_tail_drawn_at_its_offset_removes_that_tail_and_nothing_else) {
    const text_style style{triplex_font, 5};
    for (int x : {0, 460}) {
        for (const char* text : {"01:29:59", "00:00:00", "88:48:11", "17:36:90"}) {
            SCOPED_TRACE(std::to_string(x) + " " + text);
            const std::string whole = text;
            fill_screen(background);
            draw(style, x, 300, whole.substr(0, 6).c_str(), 9);
            const picture first_six = snapshot();
            fill_screen(background);
            draw(style, x, 300, whole.substr(0, 7).c_str(), 9);
            const picture first_seven = snapshot();

            fill_screen(background);
            draw(style, x, 300, text, 9);
            // 130 is the offset of the seventh character, 4 * 28 + 2 * 9, and the 158 used below
            // is that of the eighth, 5 * 28 + 2 * 9. A tail drawn one pixel off would leave some
            // ink behind or fail to match the shorter text drawn alone.
            draw(style, x + 130, 300, text + 6, background);
            EXPECT_EQ(snapshot(), first_six);

            fill_screen(background);
            draw(style, x, 300, text, 9);
            draw(style, x + 158, 300, text + 7, background);
            EXPECT_EQ(snapshot(), first_seven);
        }
    }
}

// The tail erase and Black's time at x 460 rely on this: each digit's ink
// keeps inside its own 28-pixel cell, within its first 21 pixels (so the
// last digit, 158 pixels into a time text at 460, ends by x 638), and the
// colon's inside its 9.
TEST_F(text_test, triplex_digit_and_colon_ink_stays_inside_its_cell_at_size_5) {
    for (const char* glyph : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":"}) {
        SCOPED_TRACE(glyph);
        fill_screen(background);
        draw({triplex_font, 5}, 100, 300, glyph, 9);
        const ink_box box = ink();
        EXPECT_GE(box.left, 100);
        // The box edges are inclusive, so 100 + 20 allows a digit 21 columns and 100 + 8 allows
        // the colon 9.
        EXPECT_LE(box.right, glyph[0] == ':' ? 100 + 8 : 100 + 20);
    }
}

// Black's time stands at x 460: its last digit, whatever it is, shows whole
// at the screen's right edge, the same pixels as inside a text drawn at 0.
TEST_F(text_test, every_last_digit_of_blacks_time_shows_whole) {
    constexpr int black_x = 460;
    constexpr int last_cell = 158;  // 6 digits of 28 pixels and 2 colons of 9, less one digit
    // Offsets are taken from the cell's own left edge, so the lists for a text at 0 and one at 460
    // can be compared directly. The cell at 460 would run to 460 + 158 + 28 = 646; stopping at
    // screen_width keeps the loop from reading pixels of the next row.
    auto last_cell_ink = [](int text_x) {
        std::vector<int> pixels;  // y * width + x offset into the cell
        for (int y = 0; y < screen_height; ++y)
            for (int x = text_x + last_cell; x < std::min(screen_width, text_x + last_cell + 28); ++x)
                if (pc().pixels[y * screen_width + x] != background)
                    pixels.push_back(y * screen_width + x - text_x - last_cell);
        return pixels;
    };
    for (char digit = '0'; digit <= '9'; ++digit) {
        const std::string text = std::string("01:59:5") + digit;
        SCOPED_TRACE(text);
        fill_screen(background);
        draw({triplex_font, 5}, 0, 300, text.c_str(), 8);
        const std::vector<int> whole = last_cell_ink(0);
        fill_screen(background);
        draw({triplex_font, 5}, black_x, 300, text.c_str(), 8);
        // 460 + 158 + 20 = 638 is the last column a digit's ink may reach, which leaves column 639
        // empty.
        EXPECT_LE(ink().right, screen_width - 2);  // a column to spare
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(last_cell_ink(black_x), whole);
    }
}

TEST_F(text_test, characters_advance_by_their_width_scaled_and_truncated_per_character) {
    struct advance_case {
        int size;
        const char* text;
        std::vector<int> offsets;  // of each character from the text's start
    };
    // Size 5 scales by 4/3, so 21 units give 28 pixels and 7 give 9; size 4 leaves the widths as
    // they are. Size 1 shows that truncation happens per character: "00:" is 49 units, which would
    // give 29 if scaled as a sum, but the next character stands at 12 + 12 + 4 = 28.
    const advance_case cases[] = {
        {5, "00:00:00", {0, 28, 56, 65, 93, 121, 130, 158}},
        {4, "12:3", {0, 21, 42, 49}},
        {1, "00:00", {0, 12, 24, 28, 40}},  // 21 * 3 / 5 = 12, 7 * 3 / 5 = 4
    };
    for (const advance_case& c : cases) {
        SCOPED_TRACE(c.text);
        fill_screen(background);
        draw({triplex_font, c.size}, 20, 300, c.text, 9);
        const picture whole = snapshot();
        fill_screen(background);
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            // Each character is drawn by a call of its own at its listed offset, so the two
            // pictures agree only if the whole text advanced by just these amounts.
            const char one[] = {c.text[i], '\0'};
            draw({triplex_font, c.size}, 20 + c.offsets[i], 300, one, 9);
        }
        EXPECT_EQ(snapshot(), whole);
    }
}

TEST_F(text_test, justification_places_the_start_and_the_baseline_by_the_scaled_text_box) {
    // start_x and baseline are the expected results. Centring moves the start left by half the
    // width less one: a width of 186 gives 320 - (93 - 1) = 228. Vertical centring adds half the
    // height, truncated: 200 + 41 / 2 = 220. The width used here can differ from the distance the
    // characters really advance, as at size 1, where "00:00:00" counts as 84 but advances 6 * 12 +
    // 2 * 4 = 80.
    struct placement_case {
        text_style style;
        int x, y;
        const char* text;
        int start_x, baseline;
    };
    // Triplex H is 31 * size: 41 at 5, 18 at 1, 31 at 4; W is the summed
    // unscaled widths scaled once: "00:00:00" 140 units, 186 at 5, 84 at 1.
    const placement_case cases[] = {
        {{triplex_font, 5, left_text, top_text}, 0, 300, "01:29:59", 0, 341},
        {{triplex_font, 5, left_text, top_text}, 460, 300, "01:29:59", 460, 341},
        {{triplex_font, 5, centre_text, centre_text}, 320, 200, "00:00:00", 320 - (93 - 1), 220},
        {{triplex_font, 1, centre_text, top_text}, 316, 440, "001", 316 - (18 - 1), 458},    // W 63*3/5 = 37
        {{triplex_font, 1, centre_text, centre_text}, 316, 454, "12", 316 - (12 - 1), 463},  // W 42*3/5 = 25
        {{triplex_font, 1, right_text, bottom_text}, 400, 100, "00:00:00", 400 - 84, 100},   // not 6*12+2*4
        {{triplex_font, 4, right_text, top_text}, 600, 200, "10:00", 600 - 91, 231},
        {{triplex_font, 9, left_text, centre_text}, 10, 100, "1", 10, 100 + 93 / 2},
        {{gothic_font, 9, left_text, top_text}, 10, 100, "0", 10, 100 + 96},  // 32 * 3
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken before the fill below, because the reference is drawn on the same screen.
        const picture expected = left_bottom_picture(c.style.font, c.style.size, c.start_x, c.baseline, c.text);
        fill_screen(background);
        draw(c.style, c.x, c.y, c.text, 9);
        EXPECT_EQ(snapshot(), expected);
    }
}

TEST_F(text_test, the_title_is_centred_both_ways_on_its_reference_point) {
    const char title[] = "Kalvendrome";
    // Size 9 scales by 3, a whole number, so scaling the sum and scaling each character give the
    // same width. The height is 32 * 3 = 96, which puts the baseline 48 below the reference point.
    const int width = stroke_width_units(gothic_stroke_font, title) * 3;
    const picture expected = left_bottom_picture(gothic_font, 9, 320 - (width / 2 - 1), 50 + 48, title);
    fill_screen(background);
    draw({gothic_font, 9, centre_text, centre_text}, 320, 50, title, 9);
    EXPECT_EQ(snapshot(), expected);
    const ink_box box = ink();
    // Centred in the ink too, and whole on the screen.
    EXPECT_GT(box.left, 0);
    EXPECT_LT(box.right, screen_width - 1);
    // The tolerances are wide because justification centres the box made of advances and font
    // height, and the ink need not fill that box evenly.
    EXPECT_NEAR((box.left + box.right) / 2.0, 320.0, 12.0);
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 50.0, 16.0);
}

// Capital top to descender bottom measures the font's height at each size;
// capitals stand on the baseline.
TEST_F(text_test, capital_and_descender_span_the_font_height) {
    struct height_case {
        int font, size, height;
    };
    const height_case cases[] = {
        {triplex_font, 1, 18},
        {triplex_font, 4, 31},
        {triplex_font, 5, 41},
        {gothic_font, 9, 96},
    };
    for (const height_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.font) + " size " + std::to_string(c.size));
        fill_screen(background);
        draw({c.font, c.size, left_text, bottom_text}, 10, 300, "H", 9);
        EXPECT_EQ(ink().bottom, 300);
        // Read while "H" stands alone. The next draw repeats the same "H" over itself, so the only
        // new ink is the "p", whose descender sets the new bottom.
        const int cap_top = ink().top;
        draw({c.font, c.size, left_text, bottom_text}, 10, 300, "Hp", 9);
        EXPECT_NEAR(ink().bottom - cap_top, c.height, 1);
    }
}

// The play screen's texts at their places: "Black" at x 530 and the
// out-of-time message at x 460 end on the screen, "***paused***" at x 197
// is centred on the x the other centred texts use, 316.
TEST_F(text_test, the_play_screen_texts_fit_their_places) {
    // Drawn at x 0 and compared with the room left of the right edge, 640 - 530 = 110 pixels here
    // and 640 - 460 = 180 for the message. At its real place, ink past the edge would not be in
    // the picture to be measured.
    draw({triplex_font, 5}, 0, 100, "Black", 9);
    EXPECT_LT(ink().right, screen_width - 530);
    fill_screen(background);
    draw({triplex_font, 1}, 0, 440, "Black out of time.", 9);
    EXPECT_LT(ink().right, screen_width - 460);
    fill_screen(background);
    draw({triplex_font, 5}, 197, 130, "***paused***", 9);
    EXPECT_NEAR((ink().left + ink().right) / 2.0, 316.0, 4.0);
}

TEST_F(text_test, stroked_fonts_skip_characters_they_have_no_glyph_for) {
    // The literal is split because a hex escape takes in every hex digit that follows, so the last
    // "0" would become part of \xb0. Matching a plain "00" shows that the unknown codes neither
    // draw nor advance.
    draw({triplex_font, 5}, 20, 300,
         "0\x01\x7f\xb0"
         "0",
         9);
    const picture with_unknown = snapshot();
    fill_screen(background);
    draw({triplex_font, 5}, 20, 300, "00", 9);
    EXPECT_EQ(snapshot(), with_unknown);
}

TEST_F(text_test, bitmap_font_puts_each_glyph_in_an_8x8_cell_leaving_clear_bits_alone) {
    // A fill colour other than the background tells pixels left alone, which stay 3, from pixels
    // painted over in the background colour.
    fill_screen(3);
    draw({default_font, 1}, 260, 30, "Word Game Mode", 5);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            // The top bit of a glyph row is its leftmost pixel.
            const bool set = (font_8x8[uint8_t{'W'}][row] & (0x80 >> column)) != 0;
            EXPECT_EQ(pc().pixels[(30 + row) * screen_width + 260 + column], set ? 5 : 3) << row << "," << column;
        }
    // Nothing above, below or left of the row of cells.
    for (int x = 250; x < 380; ++x) {
        EXPECT_EQ(pc().pixels[29 * screen_width + x], 3);
        EXPECT_EQ(pc().pixels[38 * screen_width + x], 3);
    }
    for (int y = 30; y < 38; ++y) EXPECT_EQ(pc().pixels[y * screen_width + 259], 3);
}

TEST_F(text_test, bitmap_font_justification_uses_a_box_8_pixels_per_character_and_8_high) {
    struct bitmap_case {
        int horizontal, vertical, x, y, left, top;
    };
    // "AbZ" makes a box of 24 by 8. Centring takes off exactly half, 12 and 4, without the
    // one-pixel correction the stroked fonts have.
    const bitmap_case cases[] = {
        {centre_text, centre_text, 300, 200, 300 - 12, 200 - 4},
        {right_text, bottom_text, 300, 200, 300 - 24, 200 - 8},
        {left_text, bottom_text, 300, 200, 300, 200 - 8},
    };
    fill_screen(background);
    draw({default_font, 1}, 40, 40, "AbZ", 9);
    const picture reference = snapshot();
    for (const bitmap_case& c : cases) {
        fill_screen(background);
        draw({default_font, 1, c.horizontal, c.vertical}, c.x, c.y, "AbZ", 9);
        // The expected picture is blank except for the 24 by 8 block copied from the reference, so
        // stray pixels anywhere else fail the comparison too.
        picture moved(reference.size(), background);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                moved[(c.top + y) * screen_width + c.left + x] = reference[(40 + y) * screen_width + 40 + x];
        EXPECT_EQ(snapshot(), moved) << c.horizontal << "," << c.vertical;
    }
}

// Codes whose glyph shape is plain in code page 437 but different in other
// orders (Latin-1 puts letters at all of these).
TEST(bitmap_fonts, follow_code_page_437) {
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(font_8x8[0][row], 0);
        EXPECT_EQ(font_8x8[uint8_t{' '}][row], 0);
        EXPECT_EQ(font_8x8[219][row], 0xFF);                   // full block
        EXPECT_EQ(font_8x8[220][row], row < 4 ? 0x00 : 0xFF);  // lower half block
        EXPECT_EQ(font_8x8[179][row], font_8x8[179][0]);       // vertical box line
    }
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(font_8x16[0][row], 0);
        EXPECT_EQ(font_8x16[219][row], 0xFF);
        if (row >= 8) {
            EXPECT_EQ(font_8x16[223][row], 0x00);  // upper half block
        }
        EXPECT_EQ(font_8x16[186][row], font_8x16[186][0]);  // double vertical line
    }
    EXPECT_EQ(font_8x16[223][0], 0xFF);
    // The line glyphs were only compared with their own first row, which a blank glyph would pass,
    // so that row must have ink.
    EXPECT_NE(font_8x8[179][0], 0);
    EXPECT_NE(font_8x16[186][0], 0);
    // The PC's symbols for 1..31: a smiling face is not blank, and differs
    // from the black one at 2.
    EXPECT_NE(std::memcmp(font_8x8[1], font_8x8[2], 8), 0);
    EXPECT_NE(std::memcmp(font_8x16[1], font_8x16[2], 16), 0);
}

TEST_F(text_test, outtextxy_before_graphics_ends_the_program_with_the_library_message) {
    closegraph();
    // The end of the program arrives here as a thrown program_ended. If outtextxy returns instead,
    // FAIL() records the failure and leaves the test.
    try {
        outtextxy(10, 10, "x");
        FAIL() << "outtextxy returned";
    } catch (const program_ended& ended) {
        EXPECT_EQ(ended.exit_code, 255);
    }
    EXPECT_EQ(fake_.front_end.stdout_text, "BGI Error: Graphics not initialized (use 'initgraph')\n");
}

}  // namespace
