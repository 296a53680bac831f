// The graphics screen on the terminal's alternate screen, drawn with chafa:
// block symbols (only the cells that changed are sent) or real pixels
// (sixel, kitty: the whole picture, when anything changed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/terminal/picture_layout.h"
#include "hosts/terminal/screen_writer.h"
#include "hosts/terminal/text_layout.h"

namespace terminal {

// texts: block symbols for the shapes, with the screen's texts drawn as
// terminal text over them.
enum class picture_kind : uint8_t { symbols, texts, sixel, kitty };

struct terminal_size {
    int columns;
    int rows;
    int cell_width;   // pixels, 8 when the terminal does not say
    int cell_height;  // pixels, 16 when the terminal does not say
};

// Pixels left .. right-1 of a row; empty when left >= right.
struct row_span {
    int16_t left;
    int16_t right;
};

class picture_output {
public:
    virtual ~picture_output() = default;
    // A new picture (graphics started, the terminal resized or came back):
    // the screen is cleared and everything drawn at the next update.
    virtual void begin(const terminal_size& size, screen_writer& writer) = 0;
    // frame: 640x480 shown colour numbers; changes: for each of its rows the
    // span of pixels that differ from the frame of the last update (all of
    // them after begin); paper: the screen's background colour, which loses
    // to anything drawn on it when pixels merge. overlay, when given, covers
    // the picture where its cells are set, and the paper fills the terminal
    // around the picture.
    virtual void update(const uint8_t* frame, const row_span* changes, uint8_t paper, screen_writer& writer,
                        const text_overlay* overlay) = 0;
    // Where the picture stands since begin.
    virtual cell_box box() const = 0;
};

// How the terminal draws pictures (graphics_choice.h chooses).
struct picture_choice {
    picture_kind kind;
    colour_depth depth;  // of block symbols
    std::string why;
};

// share_alike_cells: cells made from the same source pixels in one update
// are worked out once (off only to check that this changes nothing).
std::unique_ptr<picture_output> make_symbol_picture(colour_depth depth, bool share_alike_cells = true);
// depth: of the cells around the picture.
std::unique_ptr<picture_output> make_pixel_picture(picture_kind kind, colour_depth depth);

}  // namespace terminal
