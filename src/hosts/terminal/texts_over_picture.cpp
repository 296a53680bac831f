#include "hosts/terminal/texts_over_picture.h"

#include <algorithm>

#include "hosts/terminal/block_font.h"
#include "platform/front_ends/byte_words.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_texts.h"

namespace terminal {

namespace {

constexpr int readable_pixels_per_cell = 3;

bool covers_row(const pixel_rect& box, int y) { return box.left < box.right && y >= box.top && y < box.bottom; }

}  // namespace

bool symbols_show_texts(const cell_box& box) {
    return box.columns * readable_pixels_per_cell >= screen_width &&
           box.rows * readable_pixels_per_cell >= screen_height;
}

void texts_over_picture::begin(const cell_box& box, int columns, int rows) {
    box_ = box;
    columns_ = std::max(columns, 1);
    rows_ = std::max(rows, 1);
    fresh_ = true;
    pictured_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), false);
    column_of_x_.resize(screen_width);
    for (int x = 0; x < screen_width; ++x)
        column_of_x_[static_cast<size_t>(x)] = static_cast<int16_t>(box_.left + x * box_.columns / screen_width);
    // The first pixel column of the next cell, as column_of_x_ has it.
    cell_end_x_.resize(screen_width);
    for (int x = screen_width - 1; x >= 0; --x)
        cell_end_x_[static_cast<size_t>(x)] =
            x + 1 < screen_width && column_of_x_[static_cast<size_t>(x) + 1] == column_of_x_[static_cast<size_t>(x)]
                ? cell_end_x_[static_cast<size_t>(x) + 1]
                : static_cast<int16_t>(x + 1);
    masks_.clear();
    texts_.clear();
}

void texts_over_picture::take_texts() {
    static screen_text_run runs[screen_texts::capacity];
    const screen_texts& record = shown_texts();
    texts_version_ = record.version;
    const int count = screen_text_runs(record, runs, screen_texts::capacity);
    texts_.clear();
    for (int index = 0; index < count; ++index) {
        const screen_text_run& run = runs[index];
        texts_.push_back({std::string(run.text, run.length), run.colour, run.size, run.box.left, run.box.top,
                          run.box.right, run.box.bottom, run.font, run.baseline});
    }
    masks_.clear();
    tallest_mask_ = 0;
    for (int index = 0; index < record.count; ++index) {
        const screen_character& character = record.characters[index];
        masks_.push_back({{character.ink.left, character.ink.top, character.ink.right, character.ink.bottom},
                          character.colour,
                          character.code});
        tallest_mask_ = std::max(tallest_mask_, character.ink.bottom - character.ink.top);
    }
    // From the top down, so that a row looks only at the masks that can
    // reach it.
    std::stable_sort(masks_.begin(), masks_.end(),
                     [](const mask& one, const mask& other) { return one.ink.top < other.ink.top; });
}

void texts_over_picture::prepare(screen_picture& picture, uint8_t paper) {
    texts_changed_ = fresh_ || shown_texts().version != texts_version_ || paper != paper_;
    if (!texts_changed_) return;
    std::vector<mask> old_masks;
    old_masks.swap(masks_);
    take_texts();
    // A new paper is a new background: the keeper sends everything anyway.
    auto recheck_moved = [&picture](const std::vector<mask>& from, const std::vector<mask>& against) {
        for (const mask& one : from)
            if (std::find(against.begin(), against.end(), one) == against.end())
                screen_picture_recheck_area(picture, one.ink.top, one.ink.bottom, one.ink.left, one.ink.right);
    };
    recheck_moved(old_masks, masks_);
    recheck_moved(masks_, old_masks);
    paper_ = paper;
}

// The row without the texts' strokes: their colour within their ink
// becomes the paper.
void texts_over_picture::mask_row(void* self, int y, uint8_t* row, int first, int end) {
    const texts_over_picture& texts = *static_cast<const texts_over_picture*>(self);
    const int lowest_top = y - texts.tallest_mask_ + 1;
    auto nearest = std::partition_point(texts.masks_.begin(), texts.masks_.end(),
                                        [lowest_top](const mask& one) { return one.ink.top < lowest_top; });
    for (auto text = nearest; text != texts.masks_.end() && text->ink.top <= y; ++text) {
        if (!covers_row(text->ink, y)) continue;
        const int from = std::max(first, static_cast<int>(text->ink.left));
        const int to = std::min(end, static_cast<int>(text->ink.right));
        const uint64_t colour = text->colour * byte_ones, paper = texts.paper_ * byte_ones;
        int x = from;
        for (; x + 8 <= to; x += 8) {
            const uint64_t pixels = load_word(row + x);
            store_word(row + x, select_bytes(equal_bytes(pixels, colour), pixels, paper));
        }
        for (; x < to; ++x)
            if (row[x] == text->colour) row[x] = texts.paper_;
    }
}

void texts_over_picture::update(const uint8_t* frame, const row_span* changes, uint8_t paper) {
    // A terminal row at a time: its cells are looked up once, however
    // many of its pixel rows changed.
    for (int y = 0; y < screen_height;) {
        const int row = row_of_y(y);
        int end = y + 1;
        while (end < screen_height && row_of_y(end) == row) ++end;
        note_pictured(frame, changes, y, end, paper);
        y = end;
    }
    overlay_.changed = {0, 0, 0, 0};
    if (texts_changed_ || pictured_grew_) {
        if (fresh_ || pictured_grew_ || !redraw_changed_texts(paper)) {
            placements_ = lay_out_texts(texts_, columns_, rows_, box_, pictured_, paper, overlay_);
            laid_texts_ = texts_;
            laid_paper_ = paper;
        }
        pictured_grew_ = false;
    }
    texts_changed_ = false;
    fresh_ = false;
}

namespace {

// Whether the layout sees two texts alike: it reads their place, size and
// the width of their letters, never which letters they are.
bool laid_out_alike(const placed_text& one, const placed_text& other) {
    return one.size == other.size && one.font == other.font && one.baseline == other.baseline &&
           one.left == other.left && one.top == other.top && one.right == other.right && one.bottom == other.bottom &&
           one.text.size() == other.text.size() &&
           (one.text == other.text || block_text_width(one.text) == block_text_width(other.text));
}

bool overlap(const cell_box& one, const cell_box& other) {
    return one.left < other.left + other.columns && other.left < one.left + one.columns &&
           one.top < other.top + other.rows && other.top < one.top + one.rows;
}

}  // namespace

// A new second changes the letters of a text and nothing the layout
// looks at: the layout stands, and only the changed texts are drawn
// again. False when the texts must be laid out afresh (one that overlaps
// another is drawn in the layout's order).
bool texts_over_picture::redraw_changed_texts(uint8_t paper) {
    if (paper != laid_paper_ || texts_.size() != laid_texts_.size()) return false;
    std::vector<size_t> changed;
    for (size_t index = 0; index < texts_.size(); ++index) {
        if (!laid_out_alike(texts_[index], laid_texts_[index])) return false;
        if (texts_[index].text != laid_texts_[index].text || texts_[index].colour != laid_texts_[index].colour)
            changed.push_back(index);
    }
    for (size_t index : changed)
        for (size_t other = 0; other < placements_.size(); ++other)
            if (other != index && overlap(placements_[index].cells, placements_[other].cells)) return false;
    int left = columns_, top = rows_, right = 0, bottom = 0;
    for (size_t index : changed) {
        const cell_box& cells = placements_[index].cells;
        draw_placed_text(texts_[index], placements_[index], paper, overlay_);
        laid_texts_[index] = texts_[index];
        left = std::min(left, std::max(cells.left, 0));
        top = std::min(top, std::max(cells.top, 0));
        right = std::max(right, std::min(cells.left + cells.columns, columns_));
        bottom = std::max(bottom, std::min(cells.top + cells.rows, rows_));
    }
    if (left < right && top < bottom) overlay_.changed = {left, top, right - left, bottom - top};
    return true;
}

// Cells once drawn in stay the picture's for as long as it lasts, so a
// flashing square that shows blank for a second never lets texts grow in.
// Pixel rows top..bottom-1 are those of one terminal row.
void texts_over_picture::note_pictured(const uint8_t* frame, const row_span* changes, int top, int bottom,
                                       uint8_t paper) {
    const int row = row_of_y(top);
    if (row < 0 || row >= rows_) return;
    int left = screen_width, right = 0;
    for (int y = top; y < bottom; ++y)
        if (changes[y].left < changes[y].right) {
            left = std::min<int>(left, changes[y].left);
            right = std::max<int>(right, changes[y].right);
        }
    // A cell at a time: once drawn in, its pixels need no looking at.
    for (int x = left; x < right; x = cell_end_x_[static_cast<size_t>(x)]) {
        const int column = column_of_x_[static_cast<size_t>(x)];
        if (column < 0 || column >= columns_ ||
            pictured_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)])
            continue;
        const int end = std::min<int>(right, cell_end_x_[static_cast<size_t>(x)]);
        for (int y = top; y < bottom; ++y) {
            const uint8_t* pixels = frame + static_cast<size_t>(y) * screen_width;
            const int from = std::max<int>(x, changes[y].left), to = std::min<int>(end, changes[y].right);
            if (std::any_of(pixels + std::max(from, 0), pixels + std::max(to, from),
                            [paper](uint8_t pixel) { return pixel != paper; })) {
                pictured_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)] =
                    true;
                pictured_grew_ = true;
                break;
            }
        }
    }
}

}  // namespace terminal
