// A turn under the timing methods: each call asks every row of the table
// in timing_methods.h, and keeps what the record needs of the turn. With
// no method chosen they change nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clock/player_clock.h"
#include "clock/timing_methods.h"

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

// The seconds the waiting clock has gained from the running one's turn so
// far (the hourglass); 0 under every other method.
int32_t waiting_gain(const player_clock& running);

// The arbiter's stop ends: nothing of it counts, so every stamp the turn
// counts from moves on by the time the clocks stood, as seen from the
// turn's latest pass. Gives that time.
int32_t resume_timed_turn(player_clock& clock);

// The arbiter gave the player seconds (took them, when negative).
void time_corrected(const player_clock& clock, int32_t seconds);

// The game's first turn begins now: the record's lines tell this game
// from others in the same file by this moment.
void note_game_began();

// The record's line for the turn just ended, with what it earned and how
// it ended; before the overtime is recorded for the report.
void record_turn(const player_clock& clock, int32_t earned_seconds, record_event event);

// The record's line for what the arbiter did to the clock: a stop or its
// end (running: the clock whose turn it is; seconds_used, the turn's so far
// or, for the end, the time the clocks stood), or a correction of its time
// or move count.
void record_arbiter_line(const player_clock& clock, record_event event, int32_t seconds_used, int32_t seconds_added,
                         int32_t moves_added);

// The seconds the clock's running turn has counted so far.
int32_t turn_seconds_so_far(const player_clock& clock);

// How the turn that read code ended: a move, a pause, or by Esc, or, when
// no key was typed (how_input_ended), by the input's end or a signal.
record_event turn_ending(uint8_t code);

// The record's room for a line.
constexpr size_t record_line_size = 256;

// The record's first line, naming its columns.
void format_record_header(char* line, size_t size);
