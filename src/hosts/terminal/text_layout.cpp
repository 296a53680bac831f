#include "hosts/terminal/text_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "hosts/terminal/block_font.h"
#include "platform/front_ends/cp437_unicode.h"
#include "platform/front_ends/pc_model.h"

namespace terminal {

namespace {

// Block letters grow to fill the space, but no further than this much
// beyond the text's own size on the picture, so a label stays a label.
constexpr double widest_growth = 2.0;
constexpr double tallest_growth = 2.6;
constexpr int largest_half_rows = 12;

// Edges in terminal cells, kept as fractions so that anchored rounds once, after it has picked the
// edge or middle to align to.
struct natural_cells {
    double left, top, right, bottom;
};

// Pixels off the screen are clamped to its edge first, so the result stays within box. In a box at
// left 10 with 80 columns, an x of half the screen width gives column 50.
natural_cells natural_place(const placed_text& text, const cell_box& box) {
    auto column = [&](int x) { return box.left + std::clamp(x, 0, screen_width) * double(box.columns) / screen_width; };
    auto row = [&](int y) { return box.top + std::clamp(y, 0, screen_height) * double(box.rows) / screen_height; };
    return {column(text.left), row(text.top), column(text.right), row(text.bottom)};
}

enum class across { left, centre, right };

// Texts keep to the side of the screen they stand on.
across side_of(const placed_text& text) {
    // With both edges clamped, a text that runs off the screen is judged by the middle of its
    // visible part.
    const int centre = (std::clamp(text.left, 0, screen_width) + std::clamp(text.right, 0, screen_width)) / 2;
    if (centre < screen_width / 3) return across::left;
    if (centre > screen_width * 2 / 3) return across::right;
    return across::centre;
}

bool near_bottom(const placed_text& text) { return (text.top + text.bottom) / 2 > screen_height * 3 / 4; }

// An area clipped to the terminal; empty when nothing of it is on it.
cell_box clipped(const cell_box& area, int columns, int rows) {
    // Cutting at the left or top also shortens the area: left -1 with 6 columns becomes left 0
    // with 5.
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.left + area.columns, columns), bottom = std::min(area.top + area.rows, rows);
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Whether an area holds a marked cell, from sums of the marks above and
// left of each corner: every rendition of every text asks, at any size.
class marked_cells {
public:
    marked_cells(int columns, int rows, const std::vector<bool>& marks)
        : columns_(columns), rows_(rows), sums_(size_t(columns + 1) * size_t(rows + 1), 0) {
        for (int row = 0; row < rows; ++row) {
            int in_row = 0;
            for (int column = 0; column < columns; ++column) {
                const size_t index = size_t(row) * size_t(columns) + size_t(column);
                if (index < marks.size() && marks[index]) ++in_row;
                sums_[size_t(row + 1) * size_t(columns + 1) + size_t(column + 1)] =
                    sums_[size_t(row) * size_t(columns + 1) + size_t(column + 1)] + in_row;
            }
        }
    }
    bool any(const cell_box& area) const {
        const cell_box cells = clipped(area, columns_, rows_);
        if (cells.columns == 0 || cells.rows == 0) return false;
        const int right = cells.left + cells.columns, bottom = cells.top + cells.rows;
        return at(bottom, right) - at(cells.top, right) - at(bottom, cells.left) + at(cells.top, cells.left) > 0;
    }

private:
    int at(int row, int column) const { return sums_[size_t(row) * size_t(columns_ + 1) + size_t(column)]; }
    int columns_, rows_;
    std::vector<int> sums_;
};

bool boxes_overlap(const cell_box& one, const cell_box& other) {
    return one.left < other.left + other.columns && other.left < one.left + one.columns &&
           one.top < other.top + other.rows && other.top < one.top + one.rows;
}

// An area grown by columns each side and rows above and below.
cell_box grown(const cell_box& area, int columns, int rows) {
    return {area.left - columns, area.top - rows, area.columns + 2 * columns, area.rows + 2 * rows};
}

// The cells texts have taken so far: a few boxes, each with the columns
// it keeps clear beside it.
class taken_cells {
public:
    taken_cells(int columns, int rows) : columns_(columns), rows_(rows) {}
    // Whether cells come nearer a taken box than either keeps: the wider of
    // their columns beside, and a row above and below where either is of
    // block letters (lines of plain text may stand on adjacent rows).
    bool near(const cell_box& cells, int columns_beside, bool block) const {
        for (const taken& box : boxes_) {
            const cell_box apart =
                grown(cells, std::max(columns_beside, box.columns_beside), block || box.block ? 1 : 0);
            if (boxes_overlap(apart, box.cells)) return true;
        }
        return false;
    }
    void mark(const cell_box& area, int columns_beside, bool block) {
        const cell_box cells = clipped(area, columns_, rows_);
        if (cells.columns > 0 && cells.rows > 0) boxes_.push_back({cells, columns_beside, block});
    }

private:
    struct taken {
        cell_box cells;
        int columns_beside;
        bool block;
    };
    int columns_, rows_;
    std::vector<taken> boxes_;
};

// Two half rows share a cell, and an odd count rounds up: 7 half rows take 4 rows.
int rows_of(text_rendition rendition) {
    return rendition.pixel_columns == 0 ? 1 : (block_glyph_rows * rendition.pixel_half_rows + 1) / 2;
}

// block_width: the text's block_text_width, when known.
int columns_of(const std::string& text, text_rendition rendition, int block_width = -1) {
    // A known width spares measuring the text again for each rendition that lay_out_texts tries.
    if (rendition.pixel_columns != 0 && block_width >= 0) return block_width * rendition.pixel_columns;
    return rendition.pixel_columns == 0 ? int(text.size()) : block_text_width(text) * rendition.pixel_columns;
}

// The cells a rendition takes at the text's place, kept on the terminal.
cell_box anchored(const placed_text& text, const natural_cells& natural, text_rendition rendition, int columns,
                  int rows, int block_width = -1) {
    const int width = columns_of(text.text, rendition, block_width);
    const int height = rows_of(rendition);
    int left = 0;
    switch (side_of(text)) {
    case across::left: left = int(std::lround(natural.left)); break;
    case across::right: left = int(std::lround(natural.right)) - width; break;
    case across::centre: left = int(std::lround((natural.left + natural.right - width) / 2)); break;
    }
    int top = 0;
    if (rendition.pixel_columns == 0)
        top = int(std::floor((natural.top + natural.bottom) / 2));
    else if (near_bottom(text))
        top = int(std::lround(natural.bottom)) - height;
    else
        top = int(std::lround(natural.top));
    left = std::clamp(left, 0, std::max(columns - width, 0));
    top = std::clamp(top, 0, std::max(rows - height, 0));
    return {left, top, width, height};
}

// Block renditions from the largest down, with pixels from square (in a
// cell of twice its width in height) to twice as tall as wide.
std::vector<text_rendition> block_renditions() {
    std::vector<text_rendition> renditions;
    // The order is the preference, since lay_out_texts takes the first that fits. Height counts
    // before width: 3 half rows with widths 3 and 2 come before 2 half rows with widths 2 and 1.
    for (int half_rows = largest_half_rows; half_rows >= 1; --half_rows)
        for (int pixel_columns = half_rows; pixel_columns >= (half_rows + 1) / 2; --pixel_columns)
            renditions.push_back({pixel_columns, half_rows});
    return renditions;
}

// Empty columns a text keeps from another beside it, so that the two read
// as two (the clocks' times must not read as one): more than the widest gap
// inside it, a space between words, or two letters' gap and a glyph's blank
// column.
int columns_apart(const std::string& text, text_rendition rendition) {
    const bool words = text.find(' ') != std::string::npos;
    if (rendition.pixel_columns == 0) return words ? 2 : 1;
    const int inside = words ? 2 * block_glyph_gap + glyph_of(' ').width : 2 * block_glyph_gap;
    return (inside + 1) * rendition.pixel_columns;
}

void draw_into(const placed_text& text, text_placement placement, uint8_t paper, text_overlay& overlay) {
    // The same texts come back each second in the same renditions.
    struct drawn {
        std::string text;
        text_rendition rendition;
        std::vector<std::u32string> lines;
    };
    static std::vector<drawn> recent;
    constexpr size_t most_recent = 64;
    auto found = std::find_if(recent.begin(), recent.end(), [&](const drawn& one) {
        return one.rendition == placement.rendition && one.text == text.text;
    });
    if (found == recent.end()) {
        if (recent.size() >= most_recent) recent.erase(recent.begin());
        recent.push_back({text.text, placement.rendition, draw_block_text(text.text, placement.rendition)});
        found = recent.end() - 1;
    }
    const std::vector<std::u32string>& lines = found->lines;
    for (int line = 0; line < int(lines.size()); ++line) {
        const int row = placement.cells.top + line;
        if (row < 0 || row >= overlay.rows) continue;
        for (int index = 0; index < int(lines[size_t(line)].size()); ++index) {
            const int column = placement.cells.left + index;
            if (column < 0 || column >= overlay.columns) continue;
            const char32_t character = lines[size_t(line)][size_t(index)];
            overlay_cell& cell = overlay.cells[size_t(row) * size_t(overlay.columns) + size_t(column)];
            // A whole cell of ink is a space on the text's colour: a full
            // block leaves seams where a font does not fill its cells.
            if (character == U'█')
                cell = {U' ', static_cast<int8_t>(text.colour), static_cast<int8_t>(text.colour), true};
            else
                cell = {character, static_cast<int8_t>(character == U' ' ? paper : text.colour),
                        static_cast<int8_t>(paper), true};
        }
    }
}

}  // namespace

void draw_placed_text(const placed_text& text, const text_placement& placement, uint8_t paper, text_overlay& overlay) {
    draw_into(text, placement, paper, overlay);
}

namespace {

// One terminal row of a text in big letters: a cell's upper and lower
// halves are half rows 2 * row and 2 * row + 1, and half row h shows glyph
// row h / pixel_half_rows, worked out glyph by glyph, column by column.
std::u32string block_line(const std::string& text, text_rendition rendition, int row, int width) {
    const int half_rows = block_glyph_rows * rendition.pixel_half_rows;
    std::u32string line;
    line.reserve(size_t(width));
    const int upper_row = 2 * row / rendition.pixel_half_rows;
    const bool has_lower = 2 * row + 1 < half_rows;
    const int lower_row = (2 * row + 1) / rendition.pixel_half_rows;
    for (size_t index = 0; index < text.size(); ++index) {
        if (index > 0) line.append(size_t(block_glyph_gap) * size_t(rendition.pixel_columns), U' ');
        const block_glyph glyph = glyph_of(static_cast<uint8_t>(text[index]));
        for (int pixel = 0; pixel < glyph.width; ++pixel) {
            const unsigned bit = 1u << (glyph.width - 1 - pixel);
            const bool upper = (glyph.rows[upper_row] & bit) != 0;
            const bool lower = has_lower && (glyph.rows[lower_row] & bit) != 0;
            line.append(size_t(rendition.pixel_columns), upper && lower ? U'█' : upper ? U'▀' : lower ? U'▄' : U' ');
        }
    }
    return line;
}

}  // namespace

std::vector<std::u32string> draw_block_text(const std::string& text, text_rendition rendition) {
    if (rendition.pixel_columns == 0) {
        std::u32string line;
        for (char character : text) line += cp437_code_point(static_cast<uint8_t>(character));
        return {line};
    }
    const int width = columns_of(text, rendition);
    std::vector<std::u32string> lines(size_t(rows_of(rendition)));
    for (int row = 0; row < int(lines.size()); ++row) lines[size_t(row)] = block_line(text, rendition, row, width);
    return lines;
}

namespace {

// Larger texts choose first; then from the top, then from the left.
std::vector<size_t> placing_order(const std::vector<placed_text>& texts) {
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (texts[a].size != texts[b].size) return texts[a].size > texts[b].size;
        if (texts[a].top != texts[b].top) return texts[a].top < texts[b].top;
        return texts[a].left < texts[b].left;
    });
    return order;
}

class layout {
public:
    layout(const std::vector<placed_text>& texts, int columns, int rows, const cell_box& box,
           const std::vector<bool>& blocked)
        : texts_(texts),
          columns_(columns),
          rows_(rows),
          box_(box),
          pictured_(columns, rows, blocked),
          taken_(columns, rows),
          placed_(texts.size(), false),
          plain_cells_(texts.size()),
          placements_(texts.size(), text_placement{{0, 0}, {0, 0, 0, 0}}) {
        // Each text's place at its smallest, one character a cell: block
        // letters of others keep clear of it, so that no text runs into one
        // that can only be plain.
        for (size_t index = 0; index < texts.size(); ++index)
            plain_cells_[index] = clipped(plain_at_home(index), columns, rows);
    }

    // Places first's role (the texts of its font, size and baseline still
    // to be placed) in the largest rendition all of them have room for.
    void place_role(size_t first, uint8_t paper, text_overlay& overlay) {
        if (placed_[first]) return;
        gather_role(first);
        text_rendition chosen{0, 0};
        for (text_rendition rendition : renditions())
            if (role_fits(rendition)) {
                chosen = rendition;
                break;
            }
        for (size_t member : role_) {
            placed_[member] = true;
            const placed_text& text = texts_[member];
            if (text.text.empty()) continue;
            const bool block = chosen.pixel_columns != 0;
            const text_placement placement{
                chosen,
                block ? anchored(text, natural_place(text, box_), chosen, columns_, rows_) : plain_place(member)};
            placements_[member] = placement;
            taken_.mark(placement.cells, columns_apart(text.text, chosen), block);
            draw_into(text, placement, paper, overlay);
        }
    }

    const std::vector<text_placement>& placements() const { return placements_; }

private:
    static const std::vector<text_rendition>& renditions() {
        static const std::vector<text_rendition> all = block_renditions();
        return all;
    }

    cell_box plain_at_home(size_t index) const {
        return anchored(texts_[index], natural_place(texts_[index], box_), {0, 0}, columns_, rows_);
    }

    void gather_role(size_t first) {
        role_.assign(1, first);
        const placed_text& one = texts_[first];
        for (size_t other : placing_order(texts_))
            if (other != first && !placed_[other] && !texts_[other].text.empty() && texts_[other].font == one.font &&
                texts_[other].size == one.size && texts_[other].baseline == one.baseline)
                role_.push_back(other);
    }

    bool in_role(size_t index) const { return std::find(role_.begin(), role_.end(), index) != role_.end(); }

    bool on_a_plain_text(const cell_box& apart) const {
        for (size_t other = 0; other < texts_.size(); ++other)
            if (!placed_[other] && !in_role(other) && !texts_[other].text.empty() &&
                boxes_overlap(apart, plain_cells_[other]))
                return true;
        return false;
    }

    // Block letters grow no further than the text's own size allows, and
    // fit the terminal.
    bool within_growth(const placed_text& text, const natural_cells& natural, text_rendition rendition,
                       int block_width) const {
        const double widest = (natural.right - natural.left) * widest_growth + 2;
        const double tallest = (natural.bottom - natural.top) * tallest_growth;
        return columns_of(text.text, rendition, block_width) <= std::min<double>(widest, columns_) &&
               rows_of(rendition) <= std::min<double>(tallest, rows_);
    }

    // Each member takes its cells; they keep clear of the picture, of the
    // texts placed before and of each other.
    bool role_fits(text_rendition rendition) const {
        taken_cells role(columns_, rows_);
        for (size_t member : role_) {
            const placed_text& text = texts_[member];
            if (text.text.empty()) continue;
            const natural_cells natural = natural_place(text, box_);
            const int block_width = block_text_width(text.text);
            if (!within_growth(text, natural, rendition, block_width)) return false;
            const cell_box cells = anchored(text, natural, rendition, columns_, rows_, block_width);
            const int beside = columns_apart(text.text, rendition);
            if (pictured_.any(cells) || taken_.near(cells, beside, true) || role.near(cells, beside, true) ||
                on_a_plain_text(grown(cells, beside, 1)))
                return false;
            role.mark(cells, beside, true);
        }
        return true;
    }

    bool plain_free(size_t index, const cell_box& cells) const {
        return cells.left >= 0 && cells.left + cells.columns <= columns_ &&
               !taken_.near(cells, columns_apart(texts_[index].text, {0, 0}), false);
    }

    // Where a plain text goes: its own place when that is free, else the
    // nearest free one off the picture, first up or down in the column it
    // keeps (down when it stands below a text in its way, so the lines keep
    // their order), then along its row, then along other rows; its own
    // place when none is free.
    cell_box plain_place(size_t index) const {
        const cell_box home = plain_at_home(index);
        if (plain_free(index, home)) return home;
        const int step = below_a_text_in_the_way(index, home) ? 1 : -1;
        std::vector<int> tops;
        for (int distance = 1; distance < rows_; ++distance)
            for (int top : {home.top + step * distance, home.top - step * distance})
                if (top >= 0 && top + home.rows <= rows_) tops.push_back(top);
        for (int top : tops)
            if (const cell_box moved{home.left, top, home.columns, home.rows}; free_off_picture(index, moved))
                return moved;
        tops.insert(tops.begin(), home.top);
        for (int top : tops)
            for (int shift = 1; shift < columns_; ++shift)
                for (int left : {home.left + shift, home.left - shift})
                    if (const cell_box moved{left, top, home.columns, home.rows}; free_off_picture(index, moved))
                        return moved;
        return home;
    }

    bool free_off_picture(size_t index, const cell_box& cells) const {
        return plain_free(index, cells) && !pictured_.any(cells);
    }

    bool below_a_text_in_the_way(size_t index, const cell_box& home) const {
        const placed_text& text = texts_[index];
        for (size_t other = 0; other < texts_.size(); ++other) {
            if (!placed_[other] || texts_[other].text.empty() || other == index) continue;
            const text_placement& there = placements_[other];
            taken_cells one(columns_, rows_);
            one.mark(there.cells, columns_apart(texts_[other].text, there.rendition),
                     there.rendition.pixel_columns != 0);
            if (texts_[other].top + texts_[other].bottom < text.top + text.bottom &&
                one.near(home, columns_apart(text.text, {0, 0}), false))
                return true;
        }
        return false;
    }

    const std::vector<placed_text>& texts_;
    int columns_, rows_;
    const cell_box& box_;
    const marked_cells pictured_;
    taken_cells taken_;
    std::vector<bool> placed_;
    std::vector<cell_box> plain_cells_;
    std::vector<text_placement> placements_;
    std::vector<size_t> role_;
};

}  // namespace

std::vector<text_placement> lay_out_texts(const std::vector<placed_text>& texts, int columns, int rows,
                                          const cell_box& box, const std::vector<bool>& blocked, uint8_t paper,
                                          text_overlay& overlay) {
    overlay.columns = columns;
    overlay.rows = rows;
    overlay.cells.assign(size_t(columns) * size_t(rows), overlay_cell{U' ', 0, 0, false});
    overlay.changed = {0, 0, columns, rows};
    layout laying(texts, columns, rows, box, blocked);
    for (size_t index : placing_order(texts)) laying.place_role(index, paper, overlay);
    return laying.placements();
}

}  // namespace terminal
