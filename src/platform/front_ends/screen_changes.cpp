#include "platform/front_ends/screen_changes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/front_ends/byte_words.h"

namespace {

void mark(screen_picture& picture, int y, int first, int last) {
    screen_span& span = picture.rows[y];
    if (span.empty()) {
        span = {static_cast<int16_t>(first), static_cast<int16_t>(last)};
    } else {
        if (first < span.first) span.first = static_cast<int16_t>(first);
        if (last > span.last) span.last = static_cast<int16_t>(last);
    }
    pixel_area& area = picture.changed;
    if (area.empty()) {
        area = {first, y, last - first + 1, 1};
        return;
    }
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    const int new_x = first < area.x ? first : area.x;
    const int new_y = y < area.y ? y : area.y;
    area.width = (last + 1 > right ? last + 1 : right) - new_x;
    area.height = (y + 1 > bottom ? y + 1 : bottom) - new_y;
    area.x = new_x;
    area.y = new_y;
}

// The first and last column where two rows differ; false when they agree.
// Eight columns at a time from each end: a new second changes a digit in
// the middle of rows that are mostly unchanged.
bool differing_columns(const uint8_t* a, const uint8_t* b, int width, int& first, int& last) {
    constexpr int word = sizeof(uint64_t);
    int left = 0;
    while (left + word <= width && load_word(a + left) == load_word(b + left)) left += word;
    while (left < width && a[left] == b[left]) ++left;
    if (left == width) return false;
    int right = width;  // one past the last column that may differ
    while (right - word >= left && load_word(a + right - word) == load_word(b + right - word)) right -= word;
    while (a[right - 1] == b[right - 1]) --right;
    first = left;
    last = right - 1;
    return true;
}

// Eight framebuffer pixels as shown: colour 0 is the background, whose
// number is in every byte of filled.
inline uint64_t shown_word(const uint8_t* pixels, uint64_t filled) {
    const uint64_t colours = load_word(pixels) & low_nibbles;
    return select_bytes(equal_bytes(colours, 0), colours, filled);
}

// Columns first..end-1 of a framebuffer row as shown, eight pixels at a
// time (first and end multiples of eight): colour 0 is the background. The
// drawn columns of each drawn row are made again at every update.
void shown_row(const uint8_t* pixels, uint8_t background, int first, int end, uint8_t* row) {
    const uint64_t filled = byte_ones * background;
    static_assert(screen_width % sizeof(uint64_t) == 0);
    for (int x = first; x < end; x += static_cast<int>(sizeof(uint64_t)))
        store_word(row + x, shown_word(pixels + x, filled));
}

// The same, laid straight over the picture's row where it differs: with no
// filter to apply there is no row to make first. The first and last
// columns that changed; false when none did.
bool take_shown_row(const uint8_t* pixels, uint8_t background, int first, int end, uint8_t* shown, int& first_changed,
                    int& last_changed) {
    const uint64_t filled = byte_ones * background;
    int first_word = -1;
    int last_word = -1;
    uint64_t first_difference = 0;
    uint64_t last_difference = 0;
    for (int x = first; x < end; x += static_cast<int>(sizeof(uint64_t))) {
        const uint64_t now = shown_word(pixels + x, filled);
        const uint64_t difference = now ^ load_word(shown + x);
        if (difference == 0) continue;
        if (first_word < 0) {
            first_word = x;
            first_difference = difference;
        }
        last_word = x;
        last_difference = difference;
        store_word(shown + x, now);
    }
    if (first_word < 0) return false;
    // The word's first byte is its lowest.
    static_assert(std::endian::native == std::endian::little);
    first_changed = first_word + std::countr_zero(first_difference) / 8;
    last_changed = last_word + 7 - std::countl_zero(last_difference) / 8;
    return true;
}

bool has_blinking_cells(const pc_model& model) {
    for (const text_cell& cell : model.cells)
        if ((cell.attribute & blink_bit) != 0) return true;
    return false;
}

// Columns begin..end-1 of a row: the ones that can differ.
struct column_range {
    int begin;
    int end;
};

// Only the columns drawn since the picture was made (when they are known
// for all that time) and those to recheck can differ.
column_range columns_to_look_at(const screen_picture& picture, const drawn_columns& drawn, bool drawn_on,
                                bool recheck) {
    if (drawn_on && (drawn.since == 0 || drawn.since > picture.version)) return {0, screen_width};
    int left = screen_width;
    int right = 0;  // one past the last
    if (drawn_on) {
        left = drawn.first;
        right = drawn.last + 1;
    }
    if (recheck) {
        left = std::min<int>(left, picture.recheck_left);
        right = std::max<int>(right, picture.recheck_right);
    }
    return {left & ~7, ((right - 1) | 7) + 1};
}

// Row y made first as shown, through the front end's filter when there is
// one: the picture takes the columns that differ, or all of them when whole.
void update_made_row(screen_picture& picture, const pc_model& model, int y, column_range columns, bool whole,
                     const screen_row_filter* filter) {
    const int begin = columns.begin, end = columns.end;
    uint8_t row[screen_width];
    shown_row(model.pixels + y * screen_width, model.background_colour & 0x0F, begin, end, row);
    if (filter != nullptr) filter->apply(filter->context, y, row, begin, end);
    uint8_t* shown = picture.colours + y * screen_width;
    int first = 0;
    int last = end - begin - 1;
    if (!whole && !differing_columns(row + begin, shown + begin, end - begin, first, last)) return;
    first += begin;
    last += begin;
    std::memcpy(shown + first, row + first, static_cast<size_t>(last - first) + 1);
    mark(picture, y, first, last);
}

void update_graphics(screen_picture& picture, const pc_model& model, bool whole, const screen_row_filter* filter) {
    const uint8_t background = model.background_colour & 0x0F;
    for (int y = 0; y < screen_height; ++y) {
        // Rows not drawn on since the last update are as they were, unless
        // the front end shows them otherwise now.
        const bool recheck = y >= picture.recheck_top && y < picture.recheck_bottom;
        const bool drawn_on = model.row_versions[y] >= picture.version;
        if (!whole && !recheck && !drawn_on) continue;
        const column_range columns = whole ? column_range{0, screen_width}
                                           : columns_to_look_at(picture, model.row_columns[y], drawn_on, recheck);
        if (!whole && filter == nullptr) {
            int first = 0;
            int last = 0;
            if (take_shown_row(model.pixels + y * screen_width, background, columns.begin, columns.end,
                               picture.colours + y * screen_width, first, last))
                mark(picture, y, first, last);
            continue;
        }
        update_made_row(picture, model, y, columns, whole, filter);
    }
}

// Brings the lines of cells drawn at scratch (width pixels a row) up to date:
// cells first_column..end_column-1 of text row row.
void take_text_lines(screen_picture& picture, const uint8_t* scratch, int width, int row, int first_column,
                     int end_column, bool whole) {
    const int left = first_column * text_cell_width;
    const int span = (end_column - first_column) * text_cell_width;
    for (int line = 0; line < text_cell_height; ++line) {
        const int y = row * text_cell_height + line;
        const uint8_t* now = scratch + line * width;
        uint8_t* shown = picture.colours + y * picture.size.width + left;
        int first = 0;
        int last = span - 1;
        if (!whole && !differing_columns(now, shown, span, first, last)) continue;
        std::memcpy(shown + first, now + first, static_cast<size_t>(last - first) + 1);
        mark(picture, y, left + first, left + last);
    }
}

void update_text_cell(screen_picture& picture, const pc_model& model, bool blink_lit, bool cursor_drawn, int row,
                      int column) {
    uint8_t cell[text_cell_width * text_cell_height];
    render_text_cell_at(model, row, column, cell, text_cell_width, blink_lit, cursor_drawn);
    take_text_lines(picture, cell, text_cell_width, row, column, column + 1, false);
}

void update_text(screen_picture& picture, const pc_model& model, bool blink_lit, bool cursor_drawn, bool whole) {
    if (!whole && model.screen_version == picture.version) {
        // Only the blink moved on: the cells it shows are all that can have
        // changed (the cursor's, and any blinking characters), and a blink
        // comes eight times a second.
        if (picture.cursor_shown && cursor_drawn != picture.cursor_drawn && model.cursor_row >= 0 &&
            model.cursor_row < text_rows && model.cursor_column >= 0 && model.cursor_column < text_columns)
            update_text_cell(picture, model, blink_lit, cursor_drawn, model.cursor_row, model.cursor_column);
        if (picture.text_blinks && blink_lit != picture.blink_lit)
            for (int cell = 0; cell < text_columns * text_rows; ++cell)
                if ((model.cells[cell].attribute & blink_bit) != 0)
                    update_text_cell(picture, model, blink_lit, cursor_drawn, cell / text_columns, cell % text_columns);
        return;
    }
    // A row of cells at a time, so that no second picture is kept.
    uint8_t line_of_cells[text_picture_width * text_cell_height];
    for (int row = 0; row < text_rows; ++row) {
        for (int column = 0; column < text_columns; ++column)
            render_text_cell_at(model, row, column, line_of_cells + column * text_cell_width, text_picture_width,
                                blink_lit, cursor_drawn);
        take_text_lines(picture, line_of_cells, text_picture_width, row, 0, text_columns, whole);
    }
}

}  // namespace

void screen_picture_update(screen_picture& picture, const pc_model& model, bool blink_lit, bool cursor_drawn,
                           const screen_row_filter* filter) {
    const picture_size size = screen_picture_size(model);
    const bool graphics = model.mode == video_mode::graphics;
    const bool new_kind = !picture.made || picture.mode != model.mode || size.width != picture.size.width ||
                          size.height != picture.size.height ||
                          (graphics && picture.background != model.background_colour);
    if (new_kind) {
        // Whatever waited is part of the whole now.
        for (screen_span& span : picture.rows) span = {};
        picture.changed = {};
        picture.whole = true;
    }
    picture.size = size;
    const bool redo = new_kind || picture.whole;
    if (graphics)
        update_graphics(picture, model, redo, filter);
    else
        update_text(picture, model, blink_lit, cursor_drawn, redo);

    picture.text_blinks = !graphics && has_blinking_cells(model);
    picture.cursor_shown = !graphics && model.cursor_visible;
    picture.made = true;
    picture.mode = model.mode;
    picture.background = model.background_colour;
    picture.version = model.screen_version;
    picture.blink_lit = blink_lit;
    picture.cursor_drawn = cursor_drawn;
    picture.recheck_top = picture.recheck_bottom = 0;
    // Drawn columns start again from here: this picture has seen the rest.
    model.columns_seen_version = model.screen_version;
}

void screen_picture_recheck_area(screen_picture& picture, int top, int bottom, int left, int right) {
    top = std::max(top, 0);
    bottom = std::min(bottom, screen_height);
    left = std::max(left, 0);
    right = std::min(right, screen_width);
    if (top >= bottom || left >= right) return;
    if (picture.recheck_top >= picture.recheck_bottom) {
        picture.recheck_top = static_cast<int16_t>(top);
        picture.recheck_bottom = static_cast<int16_t>(bottom);
        picture.recheck_left = static_cast<int16_t>(left);
        picture.recheck_right = static_cast<int16_t>(right);
        return;
    }
    // One area for all: the texts that change in a second sit together.
    picture.recheck_top = static_cast<int16_t>(std::min<int>(top, picture.recheck_top));
    picture.recheck_bottom = static_cast<int16_t>(std::max<int>(bottom, picture.recheck_bottom));
    picture.recheck_left = static_cast<int16_t>(std::min<int>(left, picture.recheck_left));
    picture.recheck_right = static_cast<int16_t>(std::max<int>(right, picture.recheck_right));
}

bool screen_picture_stale(const screen_picture& picture, const pc_model& model, bool blink_lit, bool cursor_drawn) {
    if (!picture.made || picture.whole || !picture.changed.empty()) return true;
    if (picture.recheck_top < picture.recheck_bottom) return true;
    if (model.screen_version != picture.version) return true;
    if (model.mode != video_mode::text) return false;
    return (picture.text_blinks && blink_lit != picture.blink_lit) ||
           (picture.cursor_shown && cursor_drawn != picture.cursor_drawn);
}

void screen_picture_sent(screen_picture& picture) {
    const int height = picture.changed.y + picture.changed.height;
    for (int y = picture.changed.y; y < height; ++y) picture.rows[y] = {};
    picture.changed = {};
    picture.whole = false;
}

void screen_picture_forget(screen_picture& picture) { picture.whole = true; }
