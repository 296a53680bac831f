// The timing methods, one row each: the option that chooses it, its lines
// in --help, how it reads its value, and what it does to every turn. Each
// method is one file in clock/methods/ that defines its row; the table in
// timing_methods.cpp lists the rows in the order --help, the man page and
// the README show them. The option parser, --help and the turn call the
// rows' hooks; a hook left out (nullptr) does nothing, so a row names only
// what its method does, and a new hook leaves the other rows as they are.
//
// A turn's hooks run only for the rows in use (in_use, or every row that
// has none), so a game without options does no method's work; each hook
// reads its method's settings in active_timing. State kept for each
// player lives in the method's own file, reset by start_game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "clock/player_clock.h"
#include "clock/timing_rules.h"

// What a line of the record is about: how a turn ended, or what the
// arbiter did while the clocks stood.
enum class record_event : uint8_t { move, pause, flag, esc, input_ended, signal, stop, resume, correction };

struct record_facts {
    record_event event;
    int32_t moves_added;  // a correction of the player's move count
};

// The lines under a side's time, top to bottom: one for each kind of note
// (their places are the play screen's, clock/play_screen_layout.h).
enum class note_line : uint8_t { period, delay, stop };

struct timing_method {
    // The command line: --OPTION=VALUE, or --OPTION alone for a flag.
    const char* option = nullptr;    // without the "--": "delay"
    const char* synopsis = nullptr;  // --help's left column, at most 20 characters
    const char* help = nullptr;      // --help's right column, its lines joined by '\n'
    // A value the method reads, for messages and tests; nullptr for a
    // flag, which takes none.
    const char* example = nullptr;
    int16_t word_game_only = 0;      // 1: refused outside Word Game Mode
    const char* not_with = nullptr;  // the option of a row it cannot be given with
    // Reads value (nullptr for a flag) into the method's settings; false
    // with one line in message.
    bool (*read)(const char* value, timing_rules& rules, char* message, size_t message_size) = nullptr;
    // Once every option is read: false, with one line in message, when the
    // method's settings make no sense with the others or in the mode.
    bool (*check)(const timing_rules& rules, int16_t word_game, char* message, size_t message_size) = nullptr;

    // Whether the settings (active_timing) choose the method; nullptr: it
    // is in every game.
    bool (*in_use)() = nullptr;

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
    // (its budget, shown_total and their split), as a cap on overtime
    // stops it there or a period given at zero starts it again, and gives
    // whether the player has lost on time.
    bool (*flag_rule)(player_clock& clock) = nullptr;
    // The seconds the ended turn earns; not asked of a clock in overtime,
    // nor when the turn ends the game. The clock's moves_made already
    // counts the move.
    int32_t (*end_turn)(const player_clock& clock) = nullptr;
    // While the turn runs and when it ends: the seconds the waiting clock
    // has gained from the running one so far.
    int32_t (*waiting_gain)(const player_clock& running) = nullptr;

    // The arbiter's stop: the clocks stood for stopped_seconds while this
    // clock's turn ran, and nothing of it counts, so the stamps the method
    // keeps move on by as much.
    void (*clocks_resumed)(const player_clock& clock, int32_t stopped_seconds) = nullptr;
    // The arbiter gave the player seconds (took them, when negative); the
    // clock shows them already.
    void (*time_corrected)(const player_clock& clock, int32_t seconds) = nullptr;

    // The note the method writes under the player's time, on its line
    // ("" for none): running, while the player's clock runs.
    note_line note_place = note_line::period;
    void (*note)(const player_clock& clock, bool running, char* text, size_t size) = nullptr;

    // The record: the names of the method's columns, each after a comma,
    // and their values for the line, written at text the same way. Every
    // record has every row's columns, so a column stands in its place
    // whatever the options.
    const char* record_columns = nullptr;
    void (*record_values)(const player_clock& clock, const record_facts& line, char* text, size_t size) = nullptr;
};

// Room enough for the rows: a command line's chosen options are bits.
constexpr size_t most_timing_methods = 16;

extern const std::span<const timing_method* const> timing_methods;
// The rows the game's settings choose, in the table's order: read once
// the settings are, and again after forget_timing_methods_in_use.
std::span<const timing_method* const> timing_methods_in_use();
void forget_timing_methods_in_use();
// The rows with record columns, in the order their columns stand in the
// record: those before the turn's own ended_by and game_began, and those
// after them. A new one goes last, so every column keeps its place in the
// files already written.
extern const std::span<const timing_method* const> record_columns_before_ending;
extern const std::span<const timing_method* const> record_columns_after_ending;
