/*
 * Turns the model into a picture of one byte a pixel, each a colour number 0..15. Graphics mode
 * copies the pixels and puts the background in for entry 0; text mode draws cell by cell from the
 * font. The whole screen and the single-cell entry points go through the same cell routine, so a
 * cell redrawn alone matches the one in a full picture. Nothing is kept between calls: the blink
 * and cursor phases come from the caller.
 */
#include "platform/front_ends/screen_render.h"

#include "platform/private/fonts/bitmap_fonts.h"

namespace {

constexpr int cursor_first_row = 14;  // the underline cursor's two scan lines
constexpr int cursor_last_row = 15;

void render_graphics(const pc_model& model, uint8_t* out) {
    const uint8_t background = model.background_colour & 0x0F;
    for (int i = 0; i < screen_width * screen_height; ++i) {
        // With background 1, pixels 0 and 1 both come out as 1: the picture no longer tells them
        // apart.
        const uint8_t colour = model.pixels[i] & 0x0F;
        out[i] = colour == 0 ? background : colour;
    }
}

// The cell's pixels with its top left at out, stride bytes a pixel row.
void render_cell(const pc_model& model, int row, int column, uint8_t* out, int stride, bool blink_lit,
                 bool with_cursor) {
    const text_cell& cell = model.cells[row * text_columns + column];
    const uint8_t ink = cell.attribute & 0x0F;
    // Three bits only, so paper is 0..7: attribute 0x1E gives ink 14 on paper 1.
    const uint8_t paper = (cell.attribute >> 4) & 0x07;
    const bool ink_shown = (cell.attribute & blink_bit) == 0 || blink_lit;
    const uint8_t* glyph = font_8x16[cell.character];

    for (int scan_line = 0; scan_line < text_cell_height; ++scan_line) {
        // A hidden character still writes its whole cell, as paper, so what was lit there before
        // is overwritten.
        uint8_t bits = ink_shown ? glyph[scan_line] : 0;
        // The cursor shows in the cell's ink even where the character blinks off.
        if (with_cursor && scan_line >= cursor_first_row && scan_line <= cursor_last_row) bits = 0xFF;
        uint8_t* target = out + scan_line * stride;
        // The top bit is the leftmost pixel: bits 0xC0 ink the first two pixels and leave six as
        // paper.
        for (int bit = 0; bit < text_cell_width; ++bit) target[bit] = (bits & (0x80 >> bit)) != 0 ? ink : paper;
    }
}

uint8_t* cell_origin(uint8_t* picture, int row, int column) {
    // Row 2, column 3 starts at 2 * 16 * 640 + 3 * 8 = 20504.
    return picture + row * text_cell_height * text_picture_width + column * text_cell_width;
}

bool cursor_in(const pc_model& model, int row, int column, bool cursor_drawn) {
    return cursor_drawn && model.cursor_visible && row == model.cursor_row && column == model.cursor_column;
}

void render_text(const pc_model& model, uint8_t* out, bool blink_lit, bool cursor_drawn) {
    for (int row = 0; row < text_rows; ++row)
        for (int column = 0; column < text_columns; ++column)
            render_cell(model, row, column, cell_origin(out, row, column), text_picture_width, blink_lit,
                        cursor_in(model, row, column, cursor_drawn));
}

}  // namespace

picture_size screen_picture_size(const pc_model& model) {
    if (model.mode == video_mode::graphics) return {screen_width, screen_height};
    return {text_picture_width, text_picture_height};
}

void render_screen_indexed(const pc_model& model, uint8_t* out, bool blink_lit, bool cursor_drawn) {
    if (model.mode == video_mode::graphics)
        render_graphics(model, out);
    else
        render_text(model, out, blink_lit, cursor_drawn);
}

void render_text_cell_indexed(const pc_model& model, int row, int column, uint8_t* out, bool blink_lit,
                              bool cursor_drawn) {
    // Here out is the start of the whole picture, not of the cell, and the stride is fixed to the
    // picture's width.
    render_cell(model, row, column, cell_origin(out, row, column), text_picture_width, blink_lit,
                cursor_in(model, row, column, cursor_drawn));
}

void render_text_cell_at(const pc_model& model, int row, int column, uint8_t* out, int stride, bool blink_lit,
                         bool cursor_drawn) {
    render_cell(model, row, column, out, stride, blink_lit, cursor_in(model, row, column, cursor_drawn));
}
