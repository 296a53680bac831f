// The screen's reader: what the play screen says, read from the texts
// drawn on it and its turn marker: the two clocks, the move number and the
// notices. The announcer and the browser's table view work from this, so
// the program itself knows nothing of them.
#pragma once

#include <cstdint>

// The places and colours it reads by are the program's own, from the one
// header that names them.
#include "clock/play_screen_layout.h"
#include "platform/front_ends/pc_model.h"
#include "platform/front_ends/screen_texts.h"

constexpr int side_white = 0;
constexpr int side_black = 1;
constexpr int no_side = -1;

struct shown_clock {
    bool shown;     // the time text stands in its place
    char time[16];  // as drawn: "01:59:42"
    uint8_t colour;
};

struct play_screen_reading {
    bool is_play;  // a player's label stands in its place
    int mover;     // whose end the turn marker is at, or no_side
    shown_clock clocks[2];
    char move[8];           // "012"; empty when none is shown
    bool paused;            // the pause notice is shown
    char flag_message[40];  // "White out of time."; empty when none
    bool press_a_key;       // "PRESS A KEY" is shown
    bool word_game;         // the Word Game Mode banner is shown
    // The notes under each side's time, line by line ("" for none): a
    // period and the moves to it, a delay, the arbiter's move counts.
    char notes[2][note_lines][40];
    bool stopped;  // the arbiter's stop notice is shown
    int chosen;    // the side the arbiter's corrections go to, or no_side
};

play_screen_reading read_play_screen(const pc_model& model, const screen_texts& texts);

// The side's name as the screen writes it.
const char* side_name(int side);

// Whose end of the strip the turn marker is at: the part of the mover's
// patterned bar that the other side's cleared bar leaves. no_side when
// neither end (or, halfway through drawing, both) shows it.
int turn_marker_side(const pc_model& model);
