/*
 * Draws texts and bars through the graphics calls, then checks what shown_texts() records of them.
 * runs() turns that record into strings, so a test compares text, position, baseline and colour in
 * one go. The fixture starts graphics with 15 as the background, which is why a draw in colour 15
 * counts as an erase. Later draws and fills must shorten, replace or remove the entries they
 * cover.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_texts.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"

namespace {

// The runs as "TEXT@X,BASELINE/COLOUR", top to bottom.
std::vector<std::string> runs() {
    static screen_text_run found[screen_texts::capacity];
    const int count = screen_text_runs(shown_texts(), found, screen_texts::capacity);
    std::vector<std::string> described;
    for (int index = 0; index < count; ++index)
        described.push_back(std::string(found[index].text) + "@" + std::to_string(found[index].origin_x) + "," +
                            std::to_string(found[index].baseline) + "/" + std::to_string(found[index].colour));
    return described;
}

// With top_text, y is the top of the text box, so the expected baselines lie one font height
// lower: 300 + 41 for triplex at size 5, 440 + 18 at size 1, 30 + 8 for the bitmap font.
void draw(int font, int size, int x, int y, const char* text, int colour) {
    settextstyle(static_cast<int16_t>(font), horiz_dir, static_cast<int16_t>(size));
    settextjustify(left_text, top_text);
    setcolor(static_cast<int16_t>(colour));
    outtextxy(static_cast<int16_t>(x), static_cast<int16_t>(y), text);
}

class screen_texts_test : public ::testing::Test {
protected:
    installed_fake_host installed_;
    void SetUp() override { start_graphics(15); }
};

// The play screen's way of changing a time: its changed tail drawn again
// in the background colour, then the new text whole over what is left.
TEST_F(screen_texts_test, a_time_text_follows_its_erased_tail_and_redraws) {
    draw(triplex_font, 5, 460, 300, "00:01:00", 8);
    EXPECT_EQ(runs(), std::vector<std::string>{"00:01:00@460,341/8"});
    // The tail starts after four digits of 28 pixels and two colons of 9, 4 * 28 + 2 * 9 = 130, so
    // only the last two digits go and the run keeps its second colon.
    draw(triplex_font, 5, 460 + 130, 300, "00", 15);
    EXPECT_EQ(runs(), std::vector<std::string>{"00:01:@460,341/8"});
    draw(triplex_font, 5, 460, 300, "00:00:59", 8);
    EXPECT_EQ(runs(), std::vector<std::string>{"00:00:59@460,341/8"});
    // Overtime: erased whole, back in light red.
    draw(triplex_font, 5, 460, 300, "00:00:59", 15);
    EXPECT_TRUE(runs().empty());
    draw(triplex_font, 5, 460, 300, "00:00:01", 12);
    EXPECT_EQ(runs(), std::vector<std::string>{"00:00:01@460,341/12"});
}

TEST_F(screen_texts_test, fills_hide_what_they_cover_and_nothing_beside) {
    draw(default_font, 1, 260, 30, "Word Game Mode", 5);
    draw(triplex_font, 5, 197, 130, "***paused***", 13);
    // The turn marker's strip starts on the banner's last, empty row.
    setfillstyle(alternating_fill, 12);
    bar(26, 37, 614, 62);
    // The flashing square beside the notice, then a bar over half of it.
    setfillstyle(solid_fill, 4);
    bar(265, 175, 365, 275);
    EXPECT_EQ(runs(), (std::vector<std::string>{"Word Game Mode@260,38/5", "***paused***@197,171/13"}));
    // This bar begins 103 pixels into the notice, so the run is cut after its fifth character,
    // while the title in rows 30 to 37 lies above the bar.
    bar(300, 100, 640, 200);
    EXPECT_EQ(runs(), (std::vector<std::string>{"Word Game Mode@260,38/5", "***pa@197,171/13"}));
}

TEST_F(screen_texts_test, texts_of_other_colours_or_styles_are_runs_of_their_own) {
    draw(triplex_font, 5, 0, 100, "White", 9);
    draw(triplex_font, 5, 0, 300, "00:", 9);
    // 65 is 28 + 28 + 9, so this text begins where "00:" ends, on the same baseline, and the
    // colour alone keeps the two apart.
    draw(triplex_font, 5, 65, 300, "59", 12);
    draw(triplex_font, 1, 460, 440, "White out of time.", 4);
    EXPECT_EQ(runs(), (std::vector<std::string>{"White@0,141/9", "00:@0,341/9", "59@65,341/12",
                                                "White out of time.@460,458/4"}));
}

TEST_F(screen_texts_test, a_mode_change_clears_the_record_and_the_console_counts_its_clears) {
    draw(triplex_font, 1, 316, 454, "PRESS A KEY", 4);
    const uint32_t version = shown_texts().version;
    closegraph();
    EXPECT_TRUE(runs().empty());
    EXPECT_NE(shown_texts().version, version);
    const uint32_t clears = shown_texts().console_clears;
    clear_console();
    EXPECT_EQ(shown_texts().console_clears, clears + 1);
}

TEST_F(screen_texts_test, a_full_record_says_so_and_drops_nothing_it_holds) {
    // The lines are 8 pixels high and 10 apart, so none covers another and each one adds to the
    // record.
    for (int row = 0; row < 30; ++row) draw(default_font, 1, 0, row * 10, "0123456789", 1);
    EXPECT_TRUE(shown_texts().overflowed);
    EXPECT_EQ(shown_texts().count, screen_texts::capacity);
    EXPECT_EQ(runs().front(), "0123456789@0,8/1");
}

}  // namespace
