// The graphics screen split for a terminal too small to show its texts as
// pixels: the picture without the texts' strokes, and the texts laid out
// as terminal text (text_layout) where the picture leaves room.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/terminal/ink_reduce.h"
#include "hosts/terminal/picture_layout.h"
#include "hosts/terminal/picture_output.h"
#include "hosts/terminal/text_layout.h"
#include "platform/front_ends/screen_changes.h"

namespace terminal {

// Whether block symbols in box can show even the smallest texts of the
// screen well enough to read: a cell covers at most 3 pixels each way.
bool symbols_show_texts(const cell_box& box);

// The picture keeper holds the picture without the texts' strokes: its
// filter takes them out of each row it looks at, so no second picture is
// kept. Each update:
//   texts.prepare(picture, paper);
//   const screen_row_filter filter = texts.filter();
//   screen_picture_update(picture, model, true, false, &filter);
//   texts.update(picture.colours, changes, paper);
class texts_over_picture {
public:
    // A new picture in box of a terminal of columns x rows; the keeper's
    // picture must be sent whole next.
    void begin(const cell_box& box, int columns, int rows);
    // Takes the screen's texts when they changed, and has the keeper look
    // again at the rows of the characters drawn or gone since the last
    // update (a new second changes one or two).
    void prepare(screen_picture& picture, uint8_t paper);
    screen_row_filter filter() { return {mask_row, this}; }
    // frame: the keeper's picture without the texts; changes: the spans of
    // its rows that changed in its update (all after begin).
    void update(const uint8_t* frame, const row_span* changes, uint8_t paper);

    const text_overlay& overlay() const { return overlay_; }
    // The texts as last laid out, and where each went.
    const std::vector<placed_text>& laid_texts() const { return laid_texts_; }
    const std::vector<text_placement>& placements() const { return placements_; }

private:
    struct mask {
        pixel_rect ink;
        uint8_t colour;
        uint8_t code;  // another character in the same box has other pixels
        bool operator==(const mask& other) const {
            return ink.left == other.ink.left && ink.top == other.ink.top && ink.right == other.ink.right &&
                   ink.bottom == other.ink.bottom && colour == other.colour && code == other.code;
        }
    };
    void take_texts();
    bool redraw_changed_texts(uint8_t paper);
    static void mask_row(void* self, int y, uint8_t* row, int first, int end);
    void note_pictured(const uint8_t* frame, const row_span* changes, int top, int bottom, uint8_t paper);
    int row_of_y(int y) const { return box_.top + y * box_.rows / screen_height; }

    cell_box box_{0, 0, 1, 1};
    int columns_ = 1;
    int rows_ = 1;
    bool fresh_ = true;
    bool texts_changed_ = false;  // since the last update
    uint32_t texts_version_ = 0;
    uint8_t paper_ = 0;
    std::vector<mask> masks_;  // by the top of their ink
    int tallest_mask_ = 0;
    std::vector<placed_text> texts_;
    std::vector<placed_text> laid_texts_;  // as at the last layout, and where they went
    std::vector<text_placement> placements_;
    uint8_t laid_paper_ = 0;
    std::vector<bool> pictured_;        // cells where the picture has drawn something
    std::vector<int16_t> column_of_x_;  // the terminal column of each pixel column
    std::vector<int16_t> cell_end_x_;   // the first pixel column of the next cell
    bool pictured_grew_ = false;
    text_overlay overlay_;
};

}  // namespace terminal
