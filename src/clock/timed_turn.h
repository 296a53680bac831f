// A turn under the timing methods: each call asks every row of the table
// in timing_methods.h, and keeps what the record needs of the turn. With
// no method chosen they change nothing.
#pragma once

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
// stage's time), to be added to the folded budget; nothing in overtime.
int32_t earn_time(const player_clock& clock);

// The record's line for the turn just ended, with what it earned; before
// the overtime is recorded for the report.
void record_turn(const player_clock& clock, int32_t earned_seconds);

// The record's first line, naming its columns.
void write_record_header();
