/*
 * Shows a player's move number, wiping the previous one by drawing its kept text again in the
 * background colour, so font, justification and position must match in both.
 */
#include "clock/move_number.h"

#include <cstring>

#include "clock/play_screen_layout.h"
#include "platform/program/graphics.h"
#include "platform/program/services.h"

char last_move_text[6] = "";

namespace {

void erase_move_number() {
    setcolor(play_background_colour);
    settextstyle(triplex_font, horiz_dir, 1);
    settextjustify(centre_text, top_text);
    outtextxy(move_x, move_y, last_move_text);
}

void draw_move_number(const player_clock& clock) {
    char text[6];
    format_text(text, sizeof text, "%03d", clock.move_number);
    // Kept for the next erase, which must repeat these exact characters.
    std::memcpy(last_move_text, text, sizeof text);
    setcolor(move_colour);
    settextstyle(triplex_font, horiz_dir, 1);
    settextjustify(centre_text, top_text);
    outtextxy(move_x, move_y, text);
}

}  // namespace

void show_move_number(const player_clock& clock) {
    if (clock.move_number > 1) erase_move_number();
    draw_move_number(clock);
}

// Tests the kept text, not the number: a correction from 2 to 1 must still wipe "002".
void show_corrected_move_number(const player_clock& clock) {
    if (last_move_text[0] != '\0') erase_move_number();
    draw_move_number(clock);
}
