// The notes under the times and the arbiter's stop, in words: what the
// announcer says of them when they change. The delay counting down is
// left unsaid, as a clock's every second is.
#pragma once

#include <cstddef>

#include "reader/play_screen.h"

// What changed from before to now, as sentences ("" for nothing); in_turn:
// the program waits for a key, so a change of the mover's note is one of
// the turn's own (a period used up), not the one its end makes, which the
// player's next turn says.
void note_words(const play_screen_reading& before, const play_screen_reading& now, bool in_turn, char* words,
                size_t size);

// The side's line under its time as a turn's start says it ("Period 1: 38
// to go"; "" for none).
void turn_note(const play_screen_reading& play, int side, char* words, size_t size);

// The side's notes for the read key's reading: ", period 1: 38 to go" and
// the like after its clock ("" for none).
void reading_notes(const play_screen_reading& play, int side, char* words, size_t size);
