// What the graphics screen says: every character drawn with a font, kept
// from the moment it is drawn until its pixels are erased (the same place
// drawn again in the background colour) or covered (a fill over it, a mode
// change). A front end that cannot show the pixels well enough to read
// draws these as text; the simulator logs them.
#pragma once

#include <cstdint>

// Pixels left .. right-1, top .. bottom-1; empty when left >= right.
struct pixel_box {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};

struct screen_character {
    pixel_box cell;  // its advance across, its font's line down
    pixel_box ink;   // the pixels its strokes or bits can touch
    int16_t origin_x;
    int16_t baseline;
    uint8_t code;    // code page 437
    uint8_t colour;  // 0..15
    uint8_t font;    // default_font, triplex_font, gothic_font
    uint8_t size;
};

struct screen_texts {
    static constexpr int capacity = 256;
    screen_character characters[capacity];  // in the order drawn
    uint16_t count;
    bool overflowed;  // a character found no room: the record misses some
    // Bumped on every change of the record.
    uint32_t version;
    // Bumped by every clear of the text screen the program asks for.
    uint32_t console_clears;
};

const screen_texts& shown_texts();

// Characters that stand next to each other on one baseline in one font,
// size and colour: what reads as one text.
struct screen_text_run {
    static constexpr int most_characters = 96;
    char text[most_characters + 1];
    uint8_t length;
    uint8_t colour;
    uint8_t font;
    uint8_t size;
    int16_t origin_x;  // of the first character
    int16_t baseline;
    int16_t end_x;  // where a character following it would start
    pixel_box box;  // the cells and the ink of all of them
};

// The runs of texts, top to bottom and left to right; at most capacity of
// them. Gives how many.
int screen_text_runs(const screen_texts& texts, screen_text_run* runs, int capacity);

// For the platform's drawing code.
struct drawn_character {
    uint8_t code;
    uint8_t font;
    uint8_t size;
    uint8_t colour;
    int origin_x;
    int baseline;
    pixel_box cell;
    pixel_box ink;
};
void note_character_drawn(const drawn_character& drawn);
// A fill (or anything opaque) over the box hides the characters whose ink
// centre lies inside it.
void note_area_covered(int left, int top, int right, int bottom);
void note_screen_cleared();
void note_console_cleared();
void reset_screen_texts();
