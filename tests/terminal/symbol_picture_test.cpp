// Block symbols: a symbol and its complement are one look, so a pattern of
// both is written with one pen, whichever way chafa drew each cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/picture_output.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/text_layout.h"
#include "platform/pc_model.h"

namespace {

using namespace terminal;

int colour_changes(const std::string& out) {
    int count = 0;
    for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 2)) {
        const size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && out[end] == 'm') ++count;
    }
    return count;
}

TEST(symbol_picture, complementary_cells_keep_one_pen) {
    constexpr uint8_t white = 15, green = 2;
    // Cells of 8x8 terminal pixels: the picture is 80x60 cells, a cell's
    // pixels are the frame's own.
    const terminal_size size{80, 60, 8, 8};
    std::vector<uint8_t> frame(screen_width * screen_height, white);
    std::vector<row_span> changes(screen_height, row_span{0, screen_width});
    std::string out;
    screen_writer writer(out, colour_depth::indexed_256);
    auto picture = make_symbol_picture(colour_depth::indexed_256);
    picture->begin(size, writer);
    picture->update(frame.data(), changes.data(), white, writer, nullptr);
    ASSERT_EQ(picture->box().columns, 80);
    ASSERT_EQ(picture->box().rows, 60);

    // Row of cells 10: first a cell green but for its lowest three lines
    // (white on green, a lower three-eighths block), then cells green above
    // and below by turns.
    for (int line = 0; line < 8; ++line) {
        uint8_t* row = frame.data() + (80 + line) * screen_width;
        for (int x = 80; x < 88; ++x) row[x] = line < 5 ? green : white;
        for (int cell = 1; cell <= 12; ++cell)
            for (int x = 80 + cell * 8; x < 88 + cell * 8; ++x)
                row[x] = (line < 4) == (cell % 2 == 1) ? green : white;
    }
    for (row_span& span : changes) span = {0, 0};
    for (int y = 80; y < 88; ++y) changes[static_cast<size_t>(y)] = {80, 88 + 12 * 8};
    out.clear();
    picture->update(frame.data(), changes.data(), white, writer, nullptr);
    EXPECT_EQ(colour_changes(out), 1) << out;
    EXPECT_NE(out.find("▃"), std::string::npos) << out;
}

// Texts' block letters are not exchanged: a capture reads them by their ink.
TEST(symbol_picture, block_letters_keep_their_ink) {
    constexpr uint8_t white = 15, green = 2;
    const terminal_size size{80, 60, 8, 8};
    std::vector<uint8_t> frame(screen_width * screen_height, white);
    // A white-on-green cell of the picture just left of the letters.
    for (int y = 80; y < 88; ++y)
        for (int x = 80; x < 88; ++x) frame[static_cast<size_t>(y * screen_width + x)] = y < 85 ? green : white;
    std::vector<row_span> changes(screen_height, row_span{0, screen_width});
    text_overlay overlay;
    overlay.columns = 80;
    overlay.rows = 60;
    overlay.cells.assign(80 * 60, overlay_cell{U' ', 0, 0, false});
    overlay.cells[10 * 80 + 11] = {U'▀', green, white, true};
    overlay.cells[10 * 80 + 12] = {U'▄', green, white, true};
    overlay.changed = {0, 0, 80, 60};
    std::string out;
    screen_writer writer(out, colour_depth::indexed_256);
    auto picture = make_symbol_picture(colour_depth::indexed_256);
    picture->begin(size, writer);
    picture->update(frame.data(), changes.data(), white, writer, &overlay);
    const size_t cell = out.find("▃");
    ASSERT_NE(cell, std::string::npos) << out;
    const std::string after = out.substr(cell);
    EXPECT_LT(after.find("▀"), after.find("▄")) << after;
    EXPECT_NE(after.find("38;5;34"), std::string::npos) << "green ink for the letters: " << after;
}

}  // namespace
