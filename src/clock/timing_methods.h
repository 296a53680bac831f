// The timing methods, one row each: the option that chooses it, its lines
// in --help, how it reads its value, and what it does to every turn. Each
// method is one file in clock/methods/ that defines its row; the table in
// timing_methods.cpp lists the rows in the order --help, the man page and
// the README show them. The option parser, --help and the turn call the
// rows' hooks; a hook left out (nullptr) does nothing, so a row names only
// what its method does, and a new hook leaves the other rows as they are.
//
// The hooks run in every game, chosen or not: each reads its method's
// settings in active_timing and does nothing under their zero. State kept
// for each player lives in the method's own file, reset by start_game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "clock/player_clock.h"
#include "clock/timing_rules.h"

struct timing_method {
    // The command line. Every option takes a value: --OPTION=VALUE.
    const char* option = nullptr;    // without the "--": "delay"
    const char* synopsis = nullptr;  // --help's left column, at most 20 characters
    const char* help = nullptr;      // --help's right column, its lines joined by '\n'
    const char* example = nullptr;   // a value the method reads, for messages and tests
    int16_t word_game_only = 0;      // 1: refused outside Word Game Mode
    const char* not_with = nullptr;  // the option of a row it cannot be given with
    // Reads value into the method's settings; false with one line in message.
    bool (*read)(const char* value, timing_rules& rules, char* message, size_t message_size) = nullptr;

    // The game.
    void (*start_game)() = nullptr;
    // The clock's first time; false leaves it to the setup dialog.
    bool (*starting_seconds)(int16_t side, int32_t& seconds) = nullptr;
    // At the turn's start, once turn_start is taken.
    void (*begin_turn)(const player_clock& clock) = nullptr;
    // While the turn runs: the stamp the clock counts to, given the one
    // counted so far (time_now() for the first row).
    int32_t (*counted_time)(const player_clock& clock, int32_t now) = nullptr;
    // Every pass, once the clock shows the time counted: may set the clock
    // (its shown_total and their split), as a cap on overtime stops it
    // there or a period given at zero would start it again, and gives
    // whether the player has lost on time.
    bool (*flag_rule)(player_clock& clock) = nullptr;
    // The seconds the ended turn earns; not asked of a clock in overtime,
    // nor when Esc ends the game.
    int32_t (*end_turn)(const player_clock& clock) = nullptr;

    // The record: the names of the method's columns, each after a comma,
    // and their values for the turn just ended, written at text the same
    // way. Every record has every row's columns, so a column stands in its
    // place whatever the options.
    const char* record_columns = nullptr;
    void (*record_values)(const player_clock& clock, char* text, size_t size) = nullptr;
};

// Room enough for the rows: a command line's chosen options are bits.
constexpr size_t most_timing_methods = 16;

extern const std::span<const timing_method* const> timing_methods;
