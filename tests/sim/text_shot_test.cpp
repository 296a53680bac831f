#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hosts/sim/text_shot.h"
#include "platform/front_ends/pc_model.h"

namespace {

void put_text(pc_model& model, int row, int column, const char* text) {
    for (size_t i = 0; i < std::strlen(text); ++i)
        model.cells[row * text_columns + column + static_cast<int>(i)].character = static_cast<uint8_t>(text[i]);
}

TEST(text_shot, gives_all_rows_trimmed_in_utf8) {
    reset_pc_model();
    pc_model& model = pc();
    put_text(model, 0, 0, "Hello   ");
    put_text(model, 1, 3, "a\xC9\x01\x7F\xE1");
    model.cells[1 * text_columns + 0].character = 0;   // shown as a blank, not trimmed in the middle
    model.cells[1 * text_columns + 79].character = 0;  // trimmed at the end like a blank
    for (int column = 0; column < text_columns; ++column) model.cells[24 * text_columns + column].character = 'x';
    model.mode = video_mode::graphics;  // the text screen stands behind graphics all the same

    std::string expected = "Hello\n   a\u2554\u263A\u2302\u00DF\n";
    for (int row = 2; row < 24; ++row) expected += "\n";
    expected += std::string(80, 'x') + "\n";
    EXPECT_EQ(text_screen_text(model), expected);
}

}  // namespace
