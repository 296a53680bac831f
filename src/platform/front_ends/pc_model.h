// The modelled PC: what the program's services act on and what every front
// end shows. One instance for the whole run (pc()); front ends read it, the
// platform services write it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr int text_columns = 80;
constexpr int text_rows = 25;
constexpr int text_cell_width = 8;
constexpr int text_cell_height = 16;
// A picture of the text screen: 80x25 cells of 8x16 pixels.
constexpr int text_picture_width = text_columns * text_cell_width;
constexpr int text_picture_height = text_rows * text_cell_height;

// The standard 16 colours, 0xRRGGBB, by colour number.
constexpr uint32_t pc_palette_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Attribute 7: light grey on black, the console's own colours.
constexpr uint8_t default_text_attribute = 0x07;
constexpr uint8_t blink_bit = 0x80;

enum class video_mode : uint8_t { text, graphics };

struct text_cell {
    uint8_t character;  // code page 437
    uint8_t attribute;  // low 4 bits ink, bits 4-6 paper, bit 7 blink
};

// Key codes as the BIOS gives them; an extended key is two codes, 0 then
// its scan code, and takes one place among the keys, as in the BIOS's
// buffer. How many keys it holds is the front end's (host.h).
struct key_queue {
    static constexpr int capacity = 256;  // codes at most
    uint8_t codes[capacity];
    bool pair_start[capacity];  // the code is an extended key's 0
    uint16_t head;
    uint16_t count;      // codes waiting
    uint16_t key_count;  // keys waiting: an extended key's two codes are one
};

// Drawing settings of the graphics surface; start_graphics resets them.
struct graphics_settings {
    uint8_t colour;
    uint8_t fill_pattern;
    uint8_t fill_colour;
    uint8_t line_style;
    uint16_t line_pattern;
    uint8_t line_thickness;
    uint8_t font;
    uint8_t direction;
    uint8_t size;
    uint8_t justify_horizontal;
    uint8_t justify_vertical;
};

// Columns first..last of a pixel row were drawn on at versions since and
// later.
struct drawn_columns {
    int16_t first;
    int16_t last;
    uint32_t since;  // 0: not known
};

struct pc_model {
    video_mode mode;
    bool graphics_initialized;
    uint8_t background_colour;  // what palette entry 0 shows in graphics mode
    graphics_settings graphics;
    uint8_t pixels[screen_width * screen_height];  // colour numbers 0..15
    // For each pixel row, screen_version when the drawing calls last wrote
    // to it: a front end compares only the rows written since it looked.
    uint32_t row_versions[screen_height];
    // ... and the columns written, so that it compares only those: a new
    // second changes a digit, not the whole width. A row's columns hold
    // every draw since version `since`; 0 there means not known (the whole
    // row, as after a reset). They start again at the first draw after a
    // front end has looked (columns_seen_version), so they stay narrow.
    drawn_columns row_columns[screen_height];
    // The version a front end last looked at the rows with; it reads the
    // model, so this is the one thing a reader writes.
    mutable uint32_t columns_seen_version;

    text_cell cells[text_columns * text_rows];
    int16_t cursor_row;     // 0-based
    int16_t cursor_column;  // 0-based
    bool cursor_visible;
    uint8_t text_attribute;  // used by console_print and read_key_echo

    key_queue keys;
    bool input_ended;  // no key will ever come again: reads give Esc

    bool speaker_sounding;
    uint16_t speaker_frequency_hz;

    // Bumped on every change a viewer could see (pixels, cells, cursor,
    // mode); front ends compare it to decide whether to show the screen again.
    uint32_t screen_version;
};

pc_model& pc();

// Back to the state of a PC just switched on: text mode, blank screen,
// empty key queue, speaker off.
void reset_pc_model();

// 0xRRGGBB of a colour number as the current mode shows it: in graphics
// mode entry 0 is the background colour.
uint32_t shown_rgb(const pc_model& model, uint8_t colour_number);

inline void mark_screen_changed() { ++pc().screen_version; }
