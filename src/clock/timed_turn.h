// A turn under the timing methods: each call asks every row of the table
// in timing_methods.h, and keeps what the record needs of the turn. With
// no method chosen they change nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock/player_clock.h"

// Before a game: every method forgets the last one.
void reset_turn_timings();

// The clock's starting time under a time control; false without one.
bool starting_time_from_control(int16_t side, int32_t& seconds);

// At the turn's start, once turn_start is taken.
void begin_timed_turn(const player_clock& clock);

// time_now as the clock counts it: standing still over a delay at the
// start of the turn.
int32_t counted_time_now(const player_clock& clock);

// The methods' flag rules, once the clock shows the time counted: they may
// set it (a cap on overtime stops it there). Gives whether the player has
// lost on time.
bool apply_flag_rules(player_clock& clock);

// The time the ended turn earns (increment, Bronstein's give-back, the next
// stage's time), to be added to the folded budget; nothing in overtime,
// and no more than takes the clock to most_clock_seconds.
int32_t earn_time(const player_clock& clock);

// The game's first turn begins now: the record's lines tell this game
// from others in the same file by this moment.
void note_game_began();

// The record's line for the turn just ended, with what it earned and how
// it ended (ended_by: "key", "pause", "Esc", "flag" when the player lost
// on time, or how the input ended); before the overtime is recorded for the report.
void record_turn(const player_clock& clock, int32_t earned_seconds, const char* ended_by);

// The record's room for a line.
constexpr size_t record_line_size = 256;

// The record's first line, naming its columns.
void format_record_header(char* line, size_t size);
