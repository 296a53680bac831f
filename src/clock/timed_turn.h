// What the timing methods do within a turn: the delay that holds the clock
// at the turn's start, the time a turn earns when it ends, the cap on
// overtime, and the record's line for every turn. With no method chosen
// they change nothing.
#pragma once

#include <cstdint>

#include "clock/player_clock.h"

// What the timing methods keep about each side between and within turns.
struct turn_timing {
    int32_t turns_ended;  // the player's moves so far, for the record
    int16_t stage;        // the time control's stage the player is in
    int16_t moves_in_stage;
    int32_t began;          // the stamp the turn counts from
    int32_t last_seen;      // the stamp of the turn's latest pass
    int32_t time_at_start;  // time left when the turn began
};

extern turn_timing turn_timings[2];

void reset_turn_timings();

// The clock's starting time under a time control; false without one.
bool starting_time_from_control(int16_t side, int32_t& seconds);

// At the turn's start, once turn_start is taken.
void begin_timed_turn(const player_clock& clock);

// time_now as the clock counts it: standing still over the delay at the
// start of the turn.
int32_t counted_time_now(const player_clock& clock);

// The time the ended turn earns (increment, Bronstein's give-back, the next
// stage's time), to be added to the folded budget. Moves the player on in
// the time control.
int32_t earn_time(const player_clock& clock);

// A clock in overtime that reaches the cap stops there. Gives whether it did.
bool stop_at_overtime_cap(player_clock& clock);

// The record's line for the turn just ended, with what it earned; before
// the overtime is recorded for the report.
void record_turn(const player_clock& clock, int32_t earned_seconds);

// The record's first line, naming its columns.
extern const char record_header[];
