// Texts over the picture: cells the picture has drawn in stay its own, so
// a square that flashes blank for a second never lets a text grow in.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hosts/terminal/texts_over_picture.h"
#include "platform/fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/program/graphics.h"

namespace {

using namespace terminal;

constexpr uint8_t paper = 0;

// The terminal's keeper of the picture and its texts, as its front end
// updates them: 160x48 cells, where block symbols cannot show the texts.
struct texts_screen {
    std::unique_ptr<screen_picture> picture = std::make_unique<screen_picture>();
    std::vector<row_span> changes = std::vector<row_span>(screen_height);
    texts_over_picture texts;

    texts_screen() { texts.begin(fit_picture(160, 48, 8, 16, screen_width, screen_height), 160, 48); }

    std::vector<overlay_cell> update() {
        texts.prepare(*picture, paper);
        const screen_row_filter filter = texts.filter();
        screen_picture_update(*picture, pc(), true, false, &filter);
        for (int y = 0; y < screen_height; ++y) {
            const screen_span& span = picture->rows[y];
            changes[static_cast<size_t>(y)] =
                span.empty() ? row_span{0, 0} : row_span{span.first, static_cast<int16_t>(span.last + 1)};
        }
        screen_picture_sent(*picture);
        texts.update(picture->colours, changes.data(), paper);
        return texts.overlay().cells;
    }
};

void draw_name() {
    settextstyle(triplex_font, horiz_dir, 5);
    settextjustify(left_text, top_text);
    setcolor(15);
    outtextxy(530, 100, "BLACK");
}

void fill(int colour, int left, int top, int right, int bottom) {
    setfillstyle(solid_fill, static_cast<int16_t>(colour));
    bar(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
        static_cast<int16_t>(bottom));
}

TEST(texts_over_picture, cells_the_picture_drew_in_stay_clear_of_texts) {
    // A name alone, and the same name with a square below it.
    std::vector<overlay_cell> alone, beside_square;
    {
        installed_fake_host installed;
        start_graphics(paper);
        texts_screen screen;
        draw_name();
        alone = screen.update();
    }
    installed_fake_host installed;
    start_graphics(paper);
    texts_screen screen;
    draw_name();
    screen.update();
    fill(4, 470, 150, 639, 250);
    beside_square = screen.update();
    ASSERT_NE(beside_square, alone) << "the square leaves the name less room";
    // The square goes blank, and is drawn again: the name keeps its
    // smaller room all along.
    fill(paper, 470, 150, 639, 250);
    EXPECT_EQ(screen.update(), beside_square);
    fill(4, 470, 150, 639, 250);
    EXPECT_EQ(screen.update(), beside_square);
}

}  // namespace
