// The arbiter's record of a hall in SQLite: every board's games and turns,
// each turn once (keyed by hall, board, game and sequence number), the
// boards' last state and whether they are on, what was ignored and why,
// and the conflicts seen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hall/hall_messages_in.h"

struct sqlite3;
struct sqlite3_stmt;

enum class turn_outcome : uint8_t {
    recorded,  // new
    repeated,  // had already come, the same
    differs,   // had already come, with other values: a conflict
};

// A run of sequence numbers missing from a game.
struct turn_gap {
    std::string hall;
    int board = 0;
    std::string game;
    int64_t first = 0;
    int64_t last = 0;
};

class hall_database {
public:
    hall_database() = default;
    hall_database(const hall_database&) = delete;
    hall_database& operator=(const hall_database&) = delete;
    ~hall_database();

    // Opens (and for writing, makes) the database. False with why_not.
    bool open(const std::string& path, bool for_writing, std::string& why_not);

    // One transaction for each batch of messages.
    bool begin(std::string& why_not);
    bool commit(std::string& why_not);
    void roll_back();

    turn_outcome add_turn(const std::string& hall, int board, const turn_in& turn, int64_t recorded_ms);
    // The highest sequence number of a game so far; 0 for none.
    int64_t highest_sequence(const std::string& hall, int board, const std::string& game);
    void set_state(const std::string& hall, int board, const std::string& payload, const state_in& state,
                   int64_t recorded_ms);
    void set_online(const std::string& hall, int board, bool online, int64_t recorded_ms);
    void count_ignored(ignore_reason reason);
    void add_conflict(const std::string& hall, int board, const std::string& detail, int64_t recorded_ms);

    // The record as CSV: a line per turn, the hall, the board and the game
    // before the record's columns (all the columns any turn has, in the
    // order they first came). board 0: every board.
    bool export_csv(std::FILE* out, int board, std::string& why_not);
    std::vector<turn_gap> gaps(int board);

private:
    sqlite3_stmt* prepare(const char* sql);
    bool run(const char* sql, std::string& why_not);

    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* insert_turn_ = nullptr;
    sqlite3_stmt* turn_fields_ = nullptr;
    sqlite3_stmt* insert_game_ = nullptr;
    sqlite3_stmt* highest_ = nullptr;
    sqlite3_stmt* upsert_state_ = nullptr;
    sqlite3_stmt* upsert_online_ = nullptr;
    sqlite3_stmt* count_ignored_ = nullptr;
    sqlite3_stmt* insert_conflict_ = nullptr;
};
