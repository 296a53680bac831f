// Block symbols: a symbol and its complement are one look, so a pattern of
// both is written with one pen, whichever way chafa drew each cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hosts/terminal/picture_output.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/text_layout.h"
#include "platform/front_ends/pc_model.h"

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

// Cells of 8x8 terminal pixels: the picture is 80x60 cells, a cell's
// pixels are the frame's own. It starts all paper, sent once.
struct symbol_screen {
    std::vector<uint8_t> frame;
    std::vector<row_span> changes;
    std::string out;
    screen_writer writer;
    std::unique_ptr<picture_output> picture;

    symbol_screen(uint8_t paper, colour_depth depth)
        : frame(screen_width * screen_height, paper),
          changes(screen_height, row_span{0, screen_width}),
          writer(out, depth),
          picture(make_symbol_picture(depth)) {
        picture->begin({80, 60, 8, 8}, writer);
        picture->update(frame.data(), changes.data(), paper, writer, nullptr);
    }
};

TEST(symbol_picture, complementary_cells_keep_one_pen) {
    constexpr uint8_t white = 15, green = 2;
    symbol_screen screen(white, colour_depth::indexed_256);
    auto& [frame, changes, out, writer, picture] = screen;
    ASSERT_EQ(picture->box().columns, 80);
    ASSERT_EQ(picture->box().rows, 60);

    // Row of cells 10: first a cell green but for its lowest three lines
    // (white on green, a lower three-eighths block), then cells green above
    // and below by turns.
    for (int line = 0; line < 8; ++line) {
        uint8_t* row = frame.data() + (80 + line) * screen_width;
        for (int x = 80; x < 88; ++x) row[x] = line < 5 ? green : white;
        for (int cell = 1; cell <= 12; ++cell)
            for (int x = 80 + cell * 8; x < 88 + cell * 8; ++x) row[x] = (line < 4) == (cell % 2 == 1) ? green : white;
    }
    for (row_span& span : changes) span = {0, 0};
    for (int y = 80; y < 88; ++y) changes[static_cast<size_t>(y)] = {80, 88 + 12 * 8};
    out.clear();
    picture->update(frame.data(), changes.data(), white, writer, nullptr);
    EXPECT_EQ(colour_changes(out), 1) << out;
    EXPECT_NE(out.find("▃"), std::string::npos) << out;
}

// Each lower-three-eighths block in the order written, with the pen it was
// written in (direct colours).
struct written_block {
    uint32_t ink;
    uint32_t paper;
};

// The direct colours an SGR sequence's numbers set, into ink and paper.
void take_direct_colours(const std::vector<int>& numbers, uint32_t& ink, uint32_t& paper) {
    for (size_t i = 0; i + 4 < numbers.size(); ++i)
        if ((numbers[i] == 38 || numbers[i] == 48) && numbers[i + 1] == 2) {
            const uint32_t rgb = static_cast<uint32_t>(numbers[i + 2] << 16 | numbers[i + 3] << 8 | numbers[i + 4]);
            (numbers[i] == 38 ? ink : paper) = rgb;
            i += 4;
        }
}

std::vector<written_block> lower_blocks(const std::string& out) {
    std::vector<written_block> blocks;
    uint32_t ink = 0, paper = 0;
    const std::string block = "▃";
    for (size_t at = 0; at < out.size();) {
        if (out.compare(at, block.size(), block) == 0) {
            blocks.push_back({ink, paper});
            at += block.size();
            continue;
        }
        if (out.compare(at, 2, "\x1b[") != 0) {
            ++at;
            continue;
        }
        const size_t end = out.find_first_not_of("0123456789;", at + 2);
        if (end == std::string::npos) break;
        if (out[end] == 'm') {
            std::vector<int> numbers;
            for (size_t from = at + 2; from < end;) {
                const size_t stop = std::min(out.find(';', from), end);
                numbers.push_back(std::stoi(out.substr(from, stop - from)));
                from = stop + 1;
            }
            take_direct_colours(numbers, ink, paper);
        }
        at = end + 1;
    }
    return blocks;
}

// A cell of two colours is one shape whatever its colours: the same block
// in each pair, the pair's colours the right way round.
TEST(symbol_picture, two_colour_cells_keep_their_colours) {
    constexpr uint8_t black = 0, blue = 1, red = 4, yellow = 14;
    symbol_screen screen(black, colour_depth::direct);
    auto& [frame, changes, out, writer, picture] = screen;

    // Rows of cells 10 and 12: the lowest three lines in one colour, the
    // rest in another.
    const auto paint = [&screen](int cell_row, int cell_column, uint8_t lower, uint8_t upper) {
        for (int line = 0; line < 8; ++line)
            for (int x = 0; x < 8; ++x)
                screen.frame[static_cast<size_t>(cell_row * 8 + line) * screen_width + cell_column * 8 + x] =
                    line >= 5 ? lower : upper;
    };
    paint(10, 10, red, blue);
    paint(10, 14, yellow, black);
    paint(12, 10, blue, red);
    out.clear();
    picture->update(frame.data(), changes.data(), black, writer, nullptr);
    const std::vector<written_block> blocks = lower_blocks(out);
    ASSERT_EQ(blocks.size(), 3u) << out;
    const struct { uint8_t ink, paper; } expected[] = {{red, blue}, {yellow, black}, {blue, red}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks[i].ink, pc_palette_rgb[expected[i].ink]) << "block " << i << ": " << out;
        EXPECT_EQ(blocks[i].paper, pc_palette_rgb[expected[i].paper]) << "block " << i << ": " << out;
    }
}

// Texts' block letters are not exchanged: a capture reads them by their ink.
TEST(symbol_picture, block_letters_keep_their_ink) {
    constexpr uint8_t white = 15, green = 2;
    const terminal_size size{80, 60, 8, 8};
    std::vector<uint8_t> frame(screen_width * screen_height, white);
    // A white-on-green cell of the picture just left of the letters.
    for (int y = 80; y < 88; ++y)
        for (int x = 80; x < 88; ++x) frame[static_cast<size_t>(y) * screen_width + x] = y < 85 ? green : white;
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

// Columns left..right-1 of rows top..bottom-1.
struct frame_area {
    int left, top, right, bottom;
};

// The area of frame in a random 8x8 tile of one or two colours, told in
// changes, and a pixel of colour 14 five right of and three below its top
// left corner, in the area or not.
void fill_with_tile(std::mt19937& random, std::vector<uint8_t>& frame, std::vector<row_span>& changes,
                    frame_area area) {
    uint8_t tile[8][8];
    const uint8_t ink = static_cast<uint8_t>(1 + random() % 15), other = static_cast<uint8_t>(random() % 16);
    for (auto& line : tile)
        for (uint8_t& pixel : line) pixel = random() % 3 == 0 ? ink : random() % 4 == 0 ? other : 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            frame[static_cast<size_t>(y) * screen_width + x] = tile[y % 8][x % 8];
        changes[static_cast<size_t>(y)] = {static_cast<int16_t>(area.left), static_cast<int16_t>(area.right)};
    }
    frame[static_cast<size_t>(area.top + 3) * screen_width + area.left + 5] = 14;
}

// Fill patterns repeat every few cells, and cells made of the same pixels
// are worked out once in an update: what is written must be just what
// working out every cell on its own writes, at sizes where cells take
// pixels at different offsets, and at the picture's edges.
TEST(symbol_picture, alike_cells_are_written_as_if_each_was_worked_out) {
    const terminal_size sizes[] = {
        {160, 48, 8, 16}, {80, 24, 8, 16}, {80, 60, 8, 8}, {203, 61, 7, 15}, {45, 20, 9, 18}};
    for (const terminal_size& size : sizes) {
        std::mt19937 random(size.columns * 1000 + size.rows);
        std::vector<uint8_t> frame(screen_width * screen_height, 0);
        std::vector<row_span> changes(screen_height, row_span{0, screen_width});
        std::string out_shared, out_alone;
        screen_writer shared_writer(out_shared, colour_depth::indexed_256);
        screen_writer alone_writer(out_alone, colour_depth::indexed_256);
        auto shared = make_symbol_picture(colour_depth::indexed_256, true);
        auto alone = make_symbol_picture(colour_depth::indexed_256, false);
        shared->begin(size, shared_writer);
        alone->begin(size, alone_writer);
        // Areas of a random 8x8 tile in one or two colours, a few odd
        // pixels over them; the first update draws them all, the later
        // ones a new area each, at the edges too.
        const auto fill = [&](int left, int top, int right, int bottom) {
            fill_with_tile(random, frame, changes, {left, top, right, bottom});
        };
        for (int update = 0; update < 6; ++update) {
            if (update > 0)
                for (row_span& span : changes) span = {0, 0};
            if (update == 0 || update == 3) fill(0, 0, 200, 120);
            if (update == 0 || update == 4) fill(440, 360, screen_width, screen_height);
            fill(static_cast<int>(random() % 500), static_cast<int>(random() % 380), 0, 0);
            const int left = static_cast<int>(random() % 500), top = static_cast<int>(random() % 360);
            fill(left, top, left + 101, top + 101);
            shared->update(frame.data(), changes.data(), 0, shared_writer, nullptr);
            alone->update(frame.data(), changes.data(), 0, alone_writer, nullptr);
            ASSERT_EQ(out_shared, out_alone) << size.columns << "x" << size.rows << ", update " << update;
        }
    }
}

// A change is sent wherever it shows: thickening carries a pixel into the
// cells right of it and into those up to two pixel rows below it, so a
// change told for a few pixels writes what a picture told that everything
// changed writes.
TEST(symbol_picture, a_change_shows_in_the_cells_it_thickens_into) {
    const terminal_size sizes[] = {{80, 24, 8, 16}, {160, 48, 8, 16}, {60, 20, 8, 16}};
    for (const terminal_size& size : sizes)
        for (int y = 0; y < 48; ++y) {
            std::vector<uint8_t> frame(screen_width * screen_height, 0);
            std::vector<row_span> all(screen_height, row_span{0, screen_width});
            std::string out_told, out_all;
            screen_writer told_writer(out_told, colour_depth::indexed_256);
            screen_writer all_writer(out_all, colour_depth::indexed_256);
            auto told = make_symbol_picture(colour_depth::indexed_256);
            auto everything = make_symbol_picture(colour_depth::indexed_256);
            told->begin(size, told_writer);
            everything->begin(size, all_writer);
            told->update(frame.data(), all.data(), 0, told_writer, nullptr);
            everything->update(frame.data(), all.data(), 0, all_writer, nullptr);
            out_told.clear();
            out_all.clear();
            // A line at row 200 + y, two cells long, its end at the right end
            // of a cell or not.
            const int row = 200 + y, left = 300 + y % 7, right = left + 24;
            for (int x = left; x < right; ++x) frame[static_cast<size_t>(row) * screen_width + x] = 14;
            std::vector<row_span> told_changes(screen_height, row_span{0, 0});
            told_changes[static_cast<size_t>(row)] = {static_cast<int16_t>(left), static_cast<int16_t>(right)};
            told->update(frame.data(), told_changes.data(), 0, told_writer, nullptr);
            everything->update(frame.data(), all.data(), 0, all_writer, nullptr);
            ASSERT_EQ(out_told, out_all) << size.columns << "x" << size.rows << ", line at row " << row;
        }
}

}  // namespace
