// The screens' texts laid out over the picture at the edges of sizes, from
// the smallest terminal that shows a screen up: texts the picture keeps
// apart stay apart (block letters by more than the gap between their own
// letters), none is cut or drawn over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clock/play_screen_layout.h"
#include "hosts/terminal/block_font.h"
#include "hosts/terminal/texts_over_picture.h"
#include "platform/fake_host.h"
#include "platform/front_ends/pc_model.h"
#include "platform/program/graphics.h"
#include "screens/title_screen.h"

namespace {

using namespace terminal;

// The title screen, drawn by the program itself up to its wait for a key.
struct waited_for_a_key {};
struct title_host : fake_host {
    void wait_until(int64_t deadline_ms, bool until_key) override {
        if (until_key) throw waited_for_a_key{};
        fake_host::wait_until(deadline_ms, until_key);
    }
};

void draw_title_screen() {
    title_host host;
    install_host(&host);
    try {
        show_title_screen();
    } catch (const waited_for_a_key&) {
    }
    install_host(nullptr);
}

// The play screen as the clock draws it: the bar over White, both labels
// and times, the move number; then the flag fall's two lines, or Word Game
// Mode's banner.
enum class play_moment { title, flag_fall, overtime };

void draw_screen(play_moment moment) {
    if (moment == play_moment::title) {
        draw_title_screen();
        return;
    }
    start_graphics(play_background_colour);
    const bool overtime = moment == play_moment::overtime;
    if (overtime) {
        setcolor(banner_colour);
        outtextxy(banner_x, banner_y, "Word Game Mode");
    }
    settextstyle(triplex_font, horiz_dir, time_text_size);
    settextjustify(left_text, top_text);
    setfillstyle(alternating_fill, turn_bar_colour);
    bar(turn_bar_left(0), turn_bar_top, turn_bar_right(0), turn_bar_bottom);
    const char* names[] = {"White", "Black"};
    const int16_t colours[] = {white_colour, black_colour};
    for (int16_t side = 0; side < 2; ++side) {
        setcolor(colours[side]);
        outtextxy(side_name_x(side), side_name_y, names[side]);
        if (overtime) setcolor(overtime_colour);
        outtextxy(time_x(side), time_y, overtime ? "00:00:02" : (side == 0 ? "00:00:00" : "00:59:58"));
    }
    settextstyle(triplex_font, horiz_dir, 1);
    settextjustify(centre_text, top_text);
    setcolor(move_colour);
    outtextxy(move_x, move_y, "001");
    if (moment == play_moment::flag_fall) {
        settextjustify(left_text, top_text);
        setcolor(out_of_time_colour);
        outtextxy(out_of_time_x, out_of_time_y, "White out of time.");
        outtextxy(out_of_time_x, press_a_key_y, "PRESS A KEY");
    }
}

// The front end's keeper of the picture and its texts at one size.
struct laid_out_screen {
    std::unique_ptr<screen_picture> picture = std::make_unique<screen_picture>();
    std::vector<row_span> changes = std::vector<row_span>(screen_height);
    texts_over_picture texts;

    laid_out_screen(int columns, int rows, int cell_width, int cell_height) {
        const uint8_t paper = static_cast<uint8_t>(pc().background_colour & 0x0F);
        texts.begin(fit_picture(columns, rows, cell_width, cell_height, screen_width, screen_height), columns, rows);
        texts.prepare(*picture, paper);
        const screen_row_filter filter = texts.filter();
        screen_picture_update(*picture, pc(), true, false, &filter);
        for (int y = 0; y < screen_height; ++y) {
            const screen_span& span = picture->rows[y];
            changes[static_cast<size_t>(y)] =
                span.empty() ? row_span{0, 0} : row_span{span.first, static_cast<int16_t>(span.last + 1)};
        }
        texts.update(picture->colours, changes.data(), paper);
    }
};

// The widest run of empty columns inside a text: between its words, or
// between two of its letters.
int widest_gap_inside(const placed_text& text, const text_placement& placement) {
    const bool words = text.text.find(' ') != std::string::npos;
    const int pixels = words ? 2 * block_glyph_gap + glyph_of(' ').width : block_glyph_gap;
    return placement.rendition.pixel_columns == 0 ? (words ? 1 : 0) : pixels * placement.rendition.pixel_columns;
}

std::string describe(const placed_text& text, const text_placement& placement) {
    const cell_box& cells = placement.cells;
    return "\"" + text.text + "\" at " + std::to_string(cells.left) + "," + std::to_string(cells.top) + " " +
           std::to_string(cells.columns) + "x" + std::to_string(cells.rows);
}

// Whole: every cell of the text shows what it draws there.
bool drawn_whole(const placed_text& text, const text_placement& placement, const text_overlay& overlay, int columns,
                 int rows) {
    const cell_box& cells = placement.cells;
    const std::vector<std::u32string> lines = draw_block_text(text.text, placement.rendition);
    for (int line = 0; line < int(lines.size()); ++line)
        for (int at = 0; at < int(lines[size_t(line)].size()); ++at) {
            const int row = cells.top + line, column = cells.left + at;
            if (row < 0 || row >= rows || column < 0 || column >= columns) continue;
            const overlay_cell& cell = overlay.cells[size_t(row) * size_t(columns) + size_t(column)];
            const char32_t drawn = lines[size_t(line)][size_t(at)];
            const bool ink_as_paper = drawn == U'█' && cell.character == U' ' && cell.paper == text.colour;
            if (!ink_as_paper && cell.character != drawn) return false;
        }
    return true;
}

void expect_apart_and_whole(const laid_out_screen& screen, int columns, int rows) {
    const std::vector<placed_text>& texts = screen.texts.laid_texts();
    const std::vector<text_placement>& placements = screen.texts.placements();
    ASSERT_EQ(texts.size(), placements.size());
    ASSERT_GE(texts.size(), 5u) << "the screen's texts";
    const text_overlay& overlay = screen.texts.overlay();
    for (size_t index = 0; index < texts.size(); ++index) {
        if (texts[index].text.empty()) continue;
        const cell_box& cells = placements[index].cells;
        const std::string what = describe(texts[index], placements[index]);
        EXPECT_TRUE(cells.left >= 0 && cells.top >= 0 && cells.left + cells.columns <= columns &&
                    cells.top + cells.rows <= rows)
            << what << " is cut";
        EXPECT_TRUE(drawn_whole(texts[index], placements[index], overlay, columns, rows)) << what << " is drawn over";
        for (size_t other = index + 1; other < texts.size(); ++other) {
            if (texts[other].text.empty()) continue;
            const cell_box& them = placements[other].cells;
            const int row_gap = std::max(them.top - (cells.top + cells.rows), cells.top - (them.top + them.rows));
            const int column_gap =
                std::max(them.left - (cells.left + cells.columns), cells.left - (them.left + them.columns));
            const std::string pair = what + " and " + describe(texts[other], placements[other]);
            // Side by side they read as two texts; above each other, lines of
            // plain text may take adjacent rows, block letters keep a cell.
            if (row_gap < 0) {
                EXPECT_GT(column_gap, std::max(widest_gap_inside(texts[index], placements[index]),
                                               widest_gap_inside(texts[other], placements[other])))
                    << pair << " read as one";
            } else if (placements[index].rendition.pixel_columns != 0 ||
                       placements[other].rendition.pixel_columns != 0) {
                EXPECT_TRUE(row_gap >= 1 || column_gap >= 1) << pair << " touch";
            }
        }
    }
}

struct size_case {
    int columns, rows;
    int cell_width = 8, cell_height = 16;
};

TEST(text_layout, texts_stay_apart_and_whole_at_every_size) {
    // The common sizes and the edges around them, in cells of 8x16 pixels
    // and of other fonts (tmux passes on what its terminal says).
    const size_case sizes[] = {
        {80, 14},         {80, 15},         {80, 16},         {80, 18},          {80, 20},
        {80, 23},         {80, 24},         {80, 25},         {90, 30},          {100, 30},
        {120, 39},        {120, 40},        {132, 43},        {160, 48},         {160, 50},
        {200, 60},        {212, 80},        {300, 100},       {120, 39, 7, 15},  {120, 39, 7, 16},
        {120, 39, 8, 17}, {120, 39, 9, 18}, {120, 39, 9, 20}, {120, 39, 10, 20}, {120, 39, 11, 24}};
    const char* const names[] = {"title", "flag fall", "overtime"};
    for (const play_moment moment : {play_moment::title, play_moment::flag_fall, play_moment::overtime}) {
        for (const size_case& size : sizes) {
            SCOPED_TRACE(names[int(moment)] + std::string(" at ") + std::to_string(size.columns) + "x" +
                         std::to_string(size.rows) + " cells " + std::to_string(size.cell_width) + "x" +
                         std::to_string(size.cell_height));
            installed_fake_host installed;
            draw_screen(moment);
            const laid_out_screen screen(size.columns, size.rows, size.cell_width, size.cell_height);
            expect_apart_and_whole(screen, size.columns, size.rows);
        }
    }
}

}  // namespace
