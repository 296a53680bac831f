#include "hosts/terminal/texts_over_picture.h"

#include <algorithm>

#include "platform/pc_model.h"
#include "platform/screen_texts.h"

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
                screen_picture_recheck_rows(picture, one.ink.top, one.ink.bottom);
    };
    recheck_moved(old_masks, masks_);
    recheck_moved(masks_, old_masks);
    paper_ = paper;
}

// The row without the texts' strokes: their colour within their ink
// becomes the paper.
void texts_over_picture::mask_row(void* self, int y, uint8_t* row) {
    const texts_over_picture& texts = *static_cast<const texts_over_picture*>(self);
    for (const mask& text : texts.masks_) {
        if (!covers_row(text.ink, y)) continue;
        const int from = std::max(0, static_cast<int>(text.ink.left));
        const int to = std::min(screen_width, static_cast<int>(text.ink.right));
        for (int x = from; x < to; ++x)
            if (row[x] == text.colour) row[x] = texts.paper_;
    }
}

void texts_over_picture::update(const uint8_t* frame, const row_span* changes, uint8_t paper) {
    for (int y = 0; y < screen_height; ++y)
        if (changes[y].left < changes[y].right) note_pictured(frame, y, changes[y].left, changes[y].right, paper);
    if (texts_changed_ || pictured_grew_) {
        lay_out_texts(texts_, columns_, rows_, box_, pictured_, paper, overlay_);
        pictured_grew_ = false;
    }
    texts_changed_ = false;
    fresh_ = false;
}

// Cells once drawn in stay the picture's for as long as it lasts, so a
// flashing square that shows blank for a second never lets texts grow in.
void texts_over_picture::note_pictured(const uint8_t* frame, int y, int left, int right, uint8_t paper) {
    const int row = box_.top + y * box_.rows / screen_height;
    if (row < 0 || row >= rows_) return;
    const uint8_t* pixels = frame + static_cast<size_t>(y) * screen_width;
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
