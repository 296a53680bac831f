#include "hosts/terminal/texts_over_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/pc_model.h"
#include "platform/screen_texts.h"

namespace terminal {

namespace {

constexpr int readable_pixels_per_cell = 3;

bool covers_row(const pixel_rect& box, int y) { return box.left < box.right && y >= box.top && y < box.bottom; }

void widen(int& left, int& right, const pixel_rect& box) {
    const int box_left = std::max(box.left, 0), box_right = std::min(box.right, screen_width);
    if (box_left >= box_right) return;
    if (left >= right) {
        left = box_left;
        right = box_right;
        return;
    }
    left = std::min(left, box_left);
    right = std::max(right, box_right);
}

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
    frame_.assign(size_t{screen_width} * screen_height, 0);
    changes_.assign(screen_height, row_span{0, 0});
    pictured_.assign(static_cast<size_t>(columns_ * rows_), false);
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
                          run.box.right, run.box.bottom});
    }
    masks_.clear();
    for (int index = 0; index < record.count; ++index) {
        const screen_character& character = record.characters[index];
        masks_.push_back({{character.ink.left, character.ink.top, character.ink.right, character.ink.bottom},
                          character.colour, character.code});
    }
}

void texts_over_picture::update(const uint8_t* frame, const row_span* changes, uint8_t paper) {
    const bool texts_changed = fresh_ || shown_texts().version != texts_version_ || paper != paper_;
    // The characters drawn or gone since the last update: only their
    // pixels are masked again (a new second changes one or two).
    std::vector<mask> moved;
    if (texts_changed) {
        std::vector<mask> old_masks;
        old_masks.swap(masks_);
        take_texts();
        auto differ = [](const std::vector<mask>& from, const std::vector<mask>& against, std::vector<mask>& out) {
            for (const mask& one : from)
                if (std::find(against.begin(), against.end(), one) == against.end()) out.push_back(one);
        };
        differ(old_masks, masks_, moved);
        differ(masks_, old_masks, moved);
        if (paper != paper_) moved = masks_;
    }
    for (int y = 0; y < screen_height; ++y) {
        int left = fresh_ ? 0 : changes[y].left;
        int right = fresh_ ? screen_width : changes[y].right;
        for (const mask& one : moved)
            if (covers_row(one.ink, y)) widen(left, right, one.ink);
        changes_[static_cast<size_t>(y)] = {0, 0};
        if (left < right) mask_row(frame, y, left, right, paper);
    }
    paper_ = paper;
    if (texts_changed || pictured_grew_) {
        lay_out_texts(texts_, columns_, rows_, box_, pictured_, paper, overlay_);
        pictured_grew_ = false;
    }
    fresh_ = false;
}

// The row's pixels left .. right-1 without the texts' strokes.
void texts_over_picture::mask_row(const uint8_t* frame, int y, int left, int right, uint8_t paper) {
    const size_t start = static_cast<size_t>(y) * screen_width;
    uint8_t row[screen_width];
    std::memcpy(row + left, frame + start + left, static_cast<size_t>(right - left));
    for (const mask& text : masks_) {
        if (!covers_row(text.ink, y)) continue;
        const int from = std::max(left, static_cast<int>(text.ink.left));
        const int to = std::min(right, static_cast<int>(text.ink.right));
        for (int x = from; x < to; ++x)
            if (row[x] == text.colour) row[x] = paper;
    }
    uint8_t* before = frame_.data() + start;
    int first = left, end = right;
    if (!fresh_) {
        while (first < end && row[first] == before[first]) ++first;
        while (end > first && row[end - 1] == before[end - 1]) --end;
    }
    if (first >= end) return;
    std::memcpy(before + first, row + first, static_cast<size_t>(end - first));
    changes_[static_cast<size_t>(y)] = {static_cast<int16_t>(first), static_cast<int16_t>(end)};
    note_pictured(y, first, end, paper);
}

// Cells once drawn in stay the picture's for as long as it lasts, so a
// flashing square that shows blank for a second never lets texts grow in.
void texts_over_picture::note_pictured(int y, int left, int right, uint8_t paper) {
    const int row = box_.top + y * box_.rows / screen_height;
    if (row < 0 || row >= rows_) return;
    const uint8_t* pixels = frame_.data() + static_cast<size_t>(y) * screen_width;
    for (int x = left; x < right; ++x) {
        if (pixels[x] == paper) continue;
        const int column = box_.left + x * box_.columns / screen_width;
        if (column < 0 || column >= columns_) continue;
        const size_t index = static_cast<size_t>(row * columns_ + column);
        if (!pictured_[index]) {
            pictured_[index] = true;
            pictured_grew_ = true;
        }
    }
}

}  // namespace terminal
