// What changed on the screen since a front end last showed it. A front
// end keeps one screen_picture: it holds the picture as the front end has
// it (colour numbers, entry 0 already shown as the background in graphics
// mode), and after each update the rows and spans that differ, with their
// bounding rectangle, until the front end says it has sent them.
//
// Each front end sends the changes its own way:
//   screen_picture_update(picture, model, blink_lit, cursor_drawn);
//   if (!picture.changed.empty()) {
//       // a window: write the rectangle picture.changed of
//       //   picture.colours into its image through the 16-colour palette;
//       // a browser: putImageData of that rectangle;
//       // a terminal: the cells of its reduced picture that rows[y]
//       //   covers, for y in the rectangle's rows.
//       if (it was sent) screen_picture_sent(picture);
//   }
// A send that fails (a window image that would not lock) leaves the changes
// standing: the next update adds to them and they are sent again. Blinking
// is the front end's: it says which phase it draws, and asks
// screen_picture_stale whether a new phase or a new screen needs a send.
#pragma once

#include <cstdint>

#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/pixel_area.h"
#include "platform/front_ends/screen_render.h"

// Columns first..last of one row; first > last when the row is unchanged.
struct screen_span {
    int16_t first = 0;
    int16_t last = -1;
    bool empty() const { return first > last; }
};

struct screen_picture {
    // The picture: size.width x size.height colour numbers 0..15, row by row.
    picture_size size{0, 0};
    uint8_t colours[screen_width * screen_height];
    // What the front end does not have yet, by row, and its bounding box.
    screen_span rows[screen_height];
    pixel_area changed;
    // Nothing of the picture is on the front end yet: the first picture, a
    // new mode or size, a new background, or a front end that lost it.
    bool whole = true;
    // The text screen has blinking characters, or a cursor that shows:
    // a front end wakes for their phases.
    bool text_blinks = false;
    bool cursor_shown = false;

    // What the picture was made from.
    bool made = false;
    video_mode mode = video_mode::text;
    uint8_t background = 0;
    uint32_t version = 0;
    bool blink_lit = true;
    bool cursor_drawn = true;
    // Graphics rows top..bottom-1, columns left..right-1, to look at again
    // though nothing was drawn there (a front end's filter shows them
    // otherwise now).
    int16_t recheck_top = 0;
    int16_t recheck_bottom = 0;
    int16_t recheck_left = 0;
    int16_t recheck_right = 0;
};

// A front end that shows the graphics screen otherwise than it is drawn (a
// terminal writing the screen's texts as text takes their strokes out of
// the picture) gives a filter: apply turns columns first..end-1 of row y of
// shown colour numbers (a row of 640, the rest not made) into what the
// front end shows, in place. The picture then holds the filtered rows, and
// its changes are theirs.
struct screen_row_filter {
    void (*apply)(void* context, int y, uint8_t* row, int first, int end);
    void* context;
};

// Brings the picture up to date with the model as drawn with blinking
// characters lit or not and the cursor drawn or not (text mode), and adds
// what changed to what waits to be sent. In graphics mode only the rows
// drawn on since the last update (and those to recheck) are looked at, so
// an update after a second of play costs a comparison and a few digits.
void screen_picture_update(screen_picture& picture, const pc_model& model, bool blink_lit, bool cursor_drawn,
                           const screen_row_filter* filter = nullptr);

// The filter will make something else of columns left..right-1 of graphics
// rows top..bottom-1 (a text's strokes that came or went): the next update
// looks at them whether or not they were drawn on, and at no more of those
// rows than that.
void screen_picture_recheck_area(screen_picture& picture, int top, int bottom, int left, int right);

// Whether an update might change something: the model changed, a blink
// phase that shows changed, or changes wait to be sent.
bool screen_picture_stale(const screen_picture& picture, const pc_model& model, bool blink_lit, bool cursor_drawn);

// The front end has everything: nothing waits any more.
void screen_picture_sent(screen_picture& picture);

// The front end lost what it had (a reset renderer, a redrawn terminal):
// the next update sends the whole picture.
void screen_picture_forget(screen_picture& picture);
