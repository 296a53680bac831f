// What a board publishes to its hall, as JSON: the state it shows (read
// from the play screen) and a turn (a line of the record). Plain
// functions of what they are given, so the tests build them alone.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/program_options.h"
#include "reader/play_screen.h"

// Who publishes: the hall, the board, the players' names (empty when not
// given) and the process (host:pid:random), which tells two boards that
// claim one number apart.
struct board_identity {
    std::string hall;
    int board = 0;
    std::array<std::string, 2> names;
    std::string source;
};

enum class board_phase : uint8_t { setup, play, ended };

// The state of the board, as the screen shows it.
struct board_view {
    board_phase phase = board_phase::setup;
    int turn = no_side;  // whose turn the marker shows
    bool running = false;
    bool paused = false;
    int flag = no_side;  // whose flag fell in the normal clock
    int move = 0;        // 0 before the first is shown
    bool shown[2] = {false, false};
    int32_t seconds[2] = {0, 0};   // time left as shown; 0 in overtime
    int32_t overtime[2] = {0, 0};  // Word Game Mode: overtime as shown
    int32_t penalty[2] = {0, 0};   // its penalty points
    int exit_code = -1;            // once ended
};

board_view view_of(const play_screen_reading& reading, bool word_game);

// Whether two views differ in more than the running clock's time: a change
// the hall hears at once.
bool differs_beyond_running_time(const board_view& before, const board_view& now);

// The game's settings as the command line gave them, written once.
struct game_settings {
    bool word_game = false;
    std::string time_control;  // PGN's notation; empty when the dialog asked
    int32_t delay_seconds = 0;
    int32_t bronstein_seconds = 0;
    bool penalty_per_minute = false;
    int32_t overtime_limit_seconds = 0;
};

game_settings settings_of(const program_options& options);

// The retained state: game is the game's start (empty before it), clock_ms
// the clock's own monotonic time, stamp_ms its calendar (Unix ms).
std::string state_message(const board_identity& who, const game_settings& settings, const board_view& view,
                          const std::string& game, int64_t clock_ms, int64_t stamp_ms);

// A turn: the record's line with its header's column names, the game's
// start and the line's number in the game, from 1.
std::string turn_message(const board_identity& who, const std::string& game, int64_t sequence, const char* header,
                         const char* line);

// Where a board publishes: kalvendrome/HALL/board/N, without the last
// slash; and its client id at the broker for one run (run_id tells runs apart).
std::string board_topic(const std::string& hall, int board);
std::string board_client_id(const std::string& hall, int board, const std::string& run_id);

// The calendar's time as a game's start, in UTC: 2026-03-01T14:05:09.250Z.
std::string game_start_text(int64_t unix_ms);
