#include <gtest/gtest.h>

#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_render.h"
#include "platform/private/fonts/bitmap_fonts.h"

namespace {

class screen_render_test : public testing::Test {
protected:
    installed_fake_host fake_;
    std::vector<uint8_t> picture_ = std::vector<uint8_t>(screen_width * screen_height, 0xEE);

    uint8_t shown(int x, int y) const { return picture_[static_cast<size_t>(y) * text_picture_width + x]; }

    // Checks a text cell's 8x16 pixels: glyph rows drawn in ink on paper,
    // the rows in `solid_rows` all ink.
    void expect_cell(int row, int column, uint8_t character, bool glyph_shown, uint8_t ink, uint8_t paper,
                     int solid_from = 16) const {
        for (int scan_line = 0; scan_line < text_cell_height; ++scan_line)
            for (int bit = 0; bit < text_cell_width; ++bit) {
                const bool lit =
                    scan_line >= solid_from || (glyph_shown && ((font_8x16[character][scan_line] >> (7 - bit)) & 1));
                ASSERT_EQ(shown(column * 8 + bit, row * 16 + scan_line), lit ? ink : paper)
                    << "cell " << row << "," << column << " line " << scan_line << " bit " << bit;
            }
    }
};

TEST_F(screen_render_test, graphics_mode_shows_colour_numbers_with_entry_0_as_the_background) {
    pc().mode = video_mode::graphics;
    pc().background_colour = 3;
    pc().pixels[0] = 0;
    pc().pixels[1] = 15;
    pc().pixels[screen_width * screen_height - 1] = 7;
    pc().pixels[screen_width * 100 + 320] = 3;

    const picture_size size = screen_picture_size(pc());
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 480);
    render_screen_indexed(pc(), picture_.data(), true, true);
    EXPECT_EQ(picture_[0], 3);
    EXPECT_EQ(picture_[1], 15);
    EXPECT_EQ(picture_[screen_width * 100 + 320], 3);
    EXPECT_EQ(picture_[screen_width * screen_height - 1], 7);
    EXPECT_EQ(picture_[screen_width * 479], 3);
}

TEST_F(screen_render_test, text_mode_draws_cells_in_ink_on_paper_with_blink_and_cursor) {
    const picture_size size = screen_picture_size(pc());
    EXPECT_EQ(size.width, 640);
    EXPECT_EQ(size.height, 400);

    const int last = text_columns * text_rows - 1;
    pc().cells[3 * text_columns + 5] = {'A', 0x1E};  // yellow on blue
    pc().cells[3 * text_columns + 6] = {'W', 0xCE};  // blinking yellow on red
    pc().cells[last] = {'g', 0x70};                  // black on grey, bottom right
    pc().cursor_row = 3;
    pc().cursor_column = 5;

    render_screen_indexed(pc(), picture_.data(), /*blink_lit=*/true, /*cursor_drawn=*/false);
    expect_cell(3, 5, 'A', true, 14, 1);
    expect_cell(3, 6, 'W', true, 14, 4);  // the blink bit is not part of the paper
    expect_cell(24, 79, 'g', true, 0, 7);
    expect_cell(0, 0, ' ', true, 7, 0);
    // Nothing past the text picture's 640x400 is written.
    EXPECT_EQ(picture_[text_picture_width * text_picture_height], 0xEE);

    render_screen_indexed(pc(), picture_.data(), /*blink_lit=*/false, /*cursor_drawn=*/true);
    expect_cell(3, 6, 'W', false, 14, 4);                    // blinking off: paper only
    expect_cell(3, 5, 'A', true, 14, 1, /*solid_from=*/14);  // cursor underline in the ink
    expect_cell(24, 79, 'g', true, 0, 7);

    pc().cursor_visible = false;
    render_screen_indexed(pc(), picture_.data(), true, true);
    expect_cell(3, 5, 'A', true, 14, 1);

    // The cursor in a blinking cell shows even while the character is off.
    pc().cursor_visible = true;
    pc().cursor_column = 6;
    render_screen_indexed(pc(), picture_.data(), false, true);
    expect_cell(3, 6, 'W', false, 14, 4, 14);
}

// A front end redraws only the cells a blink changes: after the blink
// moves on, those cells drawn again must give the whole picture anew.
TEST_F(screen_render_test, a_cell_drawn_again_matches_the_whole_picture_in_each_blink_phase) {
    pc().cells[3 * text_columns + 6] = {'W', 0xCE};   // blinking
    pc().cells[10 * text_columns + 0] = {'x', 0x9F};  // blinking, first column
    pc().cursor_row = 3;
    pc().cursor_column = 6;
    for (const bool cursor_first : {false, true}) {
        render_screen_indexed(pc(), picture_.data(), !cursor_first, cursor_first);
        render_text_cell_indexed(pc(), 3, 6, picture_.data(), cursor_first, !cursor_first);
        render_text_cell_indexed(pc(), 10, 0, picture_.data(), cursor_first, !cursor_first);
        std::vector<uint8_t> whole(picture_.size(), 0xEE);
        render_screen_indexed(pc(), whole.data(), cursor_first, !cursor_first);
        EXPECT_EQ(picture_, whole) << (cursor_first ? "cursor going off" : "cursor coming on");
    }
}

}  // namespace
