/*
 * Stores a hall's record through statements that open prepares once and the add and set methods
 * reuse with new bindings. A batch runs as begin, any number of those methods, then commit or
 * roll_back, all on the one connection db_. The primary key of turns decides whether a turn is
 * new; when it is not, add_turn compares the stored fields to tell a repeat from a conflict. A
 * database opened for reading has no prepared statements, so only export_csv and gaps, which
 * prepare their own, suit it.
 */
#include "hall/hall_database.h"

#include <sqlite3.h>

#include <map>

#include "hall/json_in.h"

namespace {

// Run at every opening for writing. IF NOT EXISTS leaves existing tables as they are, so a column
// added here does not reach a database file made earlier. In boards, state and online have
// separate times because two separate statements write them.
const char schema[] =
    "CREATE TABLE IF NOT EXISTS games("
    " hall TEXT NOT NULL, board INTEGER NOT NULL, game TEXT NOT NULL,"
    " white_name TEXT, black_name TEXT, source TEXT, first_recorded_ms INTEGER NOT NULL,"
    " PRIMARY KEY(hall, board, game));"
    "CREATE TABLE IF NOT EXISTS turns("
    " hall TEXT NOT NULL, board INTEGER NOT NULL, game TEXT NOT NULL, sequence INTEGER NOT NULL,"
    " move INTEGER, player TEXT, fields TEXT NOT NULL, source TEXT NOT NULL, recorded_ms INTEGER NOT NULL,"
    " PRIMARY KEY(hall, board, game, sequence)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS boards("
    " hall TEXT NOT NULL, board INTEGER NOT NULL, online INTEGER, state TEXT, game TEXT, source TEXT,"
    " state_recorded_ms INTEGER, online_recorded_ms INTEGER, PRIMARY KEY(hall, board));"
    "CREATE TABLE IF NOT EXISTS ignored(reason TEXT PRIMARY KEY, count INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS conflicts("
    " hall TEXT NOT NULL, board INTEGER NOT NULL, detail TEXT NOT NULL, recorded_ms INTEGER NOT NULL);";

// A CSV field: quoted when it holds a comma, a quote or a line break.
void write_csv_field(std::FILE* out, const std::string& value) {
    // Plain values go out as they are.
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        std::fputs(value.c_str(), out);
        return;
    }
    std::fputc('"', out);
    for (const char c : value) {
        // A quote inside is doubled, so 5" is written as "5""".
        if (c == '"') std::fputc('"', out);
        std::fputc(c, out);
    }
    std::fputc('"', out);
}

std::string column_text(sqlite3_stmt* statement, int column) {
    // SQL NULL comes back as a null pointer and becomes an empty string. The text is copied
    // because SQLite's pointer lasts only until the statement is stepped, reset or finalized.
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

}  // namespace

hall_database::~hall_database() {
    // Statements go before the connection: sqlite3_close refuses to close while one is still
    // unfinalized.
    for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
    if (db_ != nullptr) sqlite3_close(db_);
}

sqlite3_stmt* hall_database::prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return nullptr;
    // statements_ owns every statement for the destructor; the named members only point to the
    // same ones and must not be finalized separately.
    statements_.push_back(statement);
    return statement;
}

bool hall_database::run(const char* sql, std::string& why_not) {
    char* error = nullptr;
    // sqlite3_exec runs all the statements in the string in turn and stops at the first that
    // fails, which is how the whole schema goes through one call.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    why_not = error != nullptr ? error : sqlite3_errmsg(db_);
    // SQLite allocated this text, so it is released here once why_not holds a copy; sqlite3_free
    // accepts null.
    sqlite3_free(error);
    return false;
}

bool hall_database::open(const std::string& path, bool for_writing, std::string& why_not) {
    // Without the create flag, a mistyped path for reading fails and does not leave a new empty
    // file behind.
    const int flags = for_writing ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails. It supplies the reason here and
        // is closed by the destructor; it is null only when there was no memory for it.
        why_not = "cannot open the database '" + path + "': " + (db_ != nullptr ? sqlite3_errmsg(db_) : "no memory");
        return false;
    }
    // An export may read while the recorder writes.
    sqlite3_busy_timeout(db_, 10000);
    // Reading changes nothing in the file, so neither the schema nor the writing statements are
    // set up.
    if (!for_writing) return true;
    // Each batch is on the disk before the broker hears that it is taken.
    if (!run("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", why_not) || !run(schema, why_not)) {
        why_not = "cannot set up the database '" + path + "': " + why_not;
        return false;
    }
    // A turn whose key is already there is skipped without an error and changes no row, which
    // add_turn relies on.
    insert_turn_ = prepare(
        "INSERT OR IGNORE INTO turns(hall, board, game, sequence, move, player, fields, source, recorded_ms)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    turn_fields_ = prepare("SELECT fields FROM turns WHERE hall = ?1 AND board = ?2 AND game = ?3 AND sequence = ?4");
    // An empty new name becomes NULL and coalesce then keeps the stored one, so a name that comes
    // late fills in and an empty one never erases it. The source and first_recorded_ms stay as the
    // first turn of the game set them.
    insert_game_ = prepare(
        "INSERT INTO games(hall, board, game, white_name, black_name, source, first_recorded_ms)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO UPDATE SET"
        " white_name = coalesce(nullif(excluded.white_name, ''), white_name),"
        " black_name = coalesce(nullif(excluded.black_name, ''), black_name)");
    // max over no rows is NULL; coalesce makes it 0.
    highest_ = prepare("SELECT coalesce(max(sequence), 0) FROM turns WHERE hall = ?1 AND board = ?2 AND game = ?3");
    // Touches only the state's half of the row, so online keeps its value, or is NULL for a board
    // not seen before. The next statement does the same for the online half.
    upsert_state_ = prepare(
        "INSERT INTO boards(hall, board, state, game, source, state_recorded_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
        " ON CONFLICT DO UPDATE SET state = excluded.state, game = excluded.game, source = excluded.source,"
        " state_recorded_ms = excluded.state_recorded_ms");
    upsert_online_ = prepare(
        "INSERT INTO boards(hall, board, online, online_recorded_ms) VALUES(?1, ?2, ?3, ?4)"
        " ON CONFLICT DO UPDATE SET online = excluded.online, online_recorded_ms = excluded.online_recorded_ms");
    count_ignored_ =
        prepare("INSERT INTO ignored(reason, count) VALUES(?1, 1) ON CONFLICT DO UPDATE SET count = count + 1");
    insert_conflict_ = prepare("INSERT INTO conflicts(hall, board, detail, recorded_ms) VALUES(?1, ?2, ?3, ?4)");
    for (sqlite3_stmt* statement : {insert_turn_, turn_fields_, insert_game_, highest_, upsert_state_, upsert_online_,
                                    count_ignored_, insert_conflict_})
        if (statement == nullptr) {
            why_not = std::string("cannot prepare the database's statements: ") + sqlite3_errmsg(db_);
            return false;
        }
    return true;
}

// IMMEDIATE takes the write lock at once. If another writer holds it, the wait of up to ten
// seconds and any failure come here, not in the middle of a batch.
bool hall_database::begin(std::string& why_not) { return run("BEGIN IMMEDIATE", why_not); }

bool hall_database::commit(std::string& why_not) { return run("COMMIT", why_not); }

void hall_database::roll_back() {
    // A failed rollback is dropped, for SQLite may already have ended the transaction itself after
    // an error.
    std::string ignored;
    run("ROLLBACK", ignored);
}

turn_outcome hall_database::add_turn(const std::string& hall, int board, const turn_in& turn, int64_t recorded_ms) {
    // A statement that has been stepped must be reset before it takes new bindings; each method
    // here resets first for that reason. Every parameter is bound again each time, as a reset
    // keeps the old values.
    sqlite3_reset(insert_game_);
    // SQLITE_TRANSIENT makes SQLite copy the text, so the statement never points into a caller's
    // string that is gone.
    sqlite3_bind_text(insert_game_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_game_, 2, board);
    sqlite3_bind_text(insert_game_, 3, turn.game.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_game_, 4, turn.white_name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_game_, 5, turn.black_name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_game_, 6, turn.source.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_game_, 7, recorded_ms);
    sqlite3_step(insert_game_);

    sqlite3_reset(insert_turn_);
    sqlite3_bind_text(insert_turn_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_turn_, 2, board);
    sqlite3_bind_text(insert_turn_, 3, turn.game.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_turn_, 4, turn.sequence);
    sqlite3_bind_int64(insert_turn_, 5, turn.move);
    sqlite3_bind_text(insert_turn_, 6, turn.player.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_turn_, 7, turn.columns_json.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert_turn_, 8, turn.source.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_turn_, 9, recorded_ms);
    sqlite3_step(insert_turn_);
    // sqlite3_changes counts the rows of the last completed insert, update or delete: 1 for a new
    // turn, 0 for one ignored. The game's row must therefore be written before the turn, never
    // between the turn and this line.
    if (sqlite3_changes(db_) > 0) return turn_outcome::recorded;

    sqlite3_reset(turn_fields_);
    sqlite3_bind_text(turn_fields_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(turn_fields_, 2, board);
    sqlite3_bind_text(turn_fields_, 3, turn.game.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(turn_fields_, 4, turn.sequence);
    // The stored JSON is compared as text, so the same values in another order count as different.
    // Move, player and source are not compared, and the turn stored first stays in place either
    // way.
    const bool same = sqlite3_step(turn_fields_) == SQLITE_ROW && column_text(turn_fields_, 0) == turn.columns_json;
    return same ? turn_outcome::repeated : turn_outcome::differs;
}

int64_t hall_database::highest_sequence(const std::string& hall, int board, const std::string& game) {
    sqlite3_reset(highest_);
    sqlite3_bind_text(highest_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(highest_, 2, board);
    sqlite3_bind_text(highest_, 3, game.c_str(), -1, SQLITE_TRANSIENT);
    // Missing numbers below the highest do not show: with turns 1, 2 and 5 stored this gives 5.
    return sqlite3_step(highest_) == SQLITE_ROW ? sqlite3_column_int64(highest_, 0) : 0;
}

void hall_database::set_state(const std::string& hall, int board, const std::string& payload, const state_in& state,
                              int64_t recorded_ms) {
    sqlite3_reset(upsert_state_);
    sqlite3_bind_text(upsert_state_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_state_, 2, board);
    // The payload is kept as it came, with its length passed so that a zero byte inside does not
    // cut it; game and source come from the parsed state.
    sqlite3_bind_text(upsert_state_, 3, payload.c_str(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_state_, 4, state.game.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert_state_, 5, state.source.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(upsert_state_, 6, recorded_ms);
    sqlite3_step(upsert_state_);
}

void hall_database::set_online(const std::string& hall, int board, bool online, int64_t recorded_ms) {
    sqlite3_reset(upsert_online_);
    sqlite3_bind_text(upsert_online_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_online_, 2, board);
    sqlite3_bind_int(upsert_online_, 3, online ? 1 : 0);
    sqlite3_bind_int64(upsert_online_, 4, recorded_ms);
    sqlite3_step(upsert_online_);
}

void hall_database::count_ignored(ignore_reason reason) {
    sqlite3_reset(count_ignored_);
    // SQLITE_STATIC makes no copy, so the name must stay valid for as long as it is bound, as a
    // string literal does.
    sqlite3_bind_text(count_ignored_, 1, ignore_reason_name(reason), -1, SQLITE_STATIC);
    sqlite3_step(count_ignored_);
}

void hall_database::add_conflict(const std::string& hall, int board, const std::string& detail, int64_t recorded_ms) {
    // The conflicts table has no key, so the same conflict reported twice gives two rows.
    sqlite3_reset(insert_conflict_);
    sqlite3_bind_text(insert_conflict_, 1, hall.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_conflict_, 2, board);
    sqlite3_bind_text(insert_conflict_, 3, detail.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert_conflict_, 4, recorded_ms);
    sqlite3_step(insert_conflict_);
}

bool hall_database::export_csv(std::FILE* out, int board, std::string& why_not) {
    sqlite3_stmt* rows = nullptr;
    // ?1 stands twice but is bound once; 0 makes the first test true for every row.
    const char* sql =
        "SELECT hall, board, game, fields FROM turns WHERE ?1 = 0 OR board = ?1"
        " ORDER BY hall, board, game, sequence";
    if (sqlite3_prepare_v2(db_, sql, -1, &rows, nullptr) != SQLITE_OK) {
        why_not = std::string("cannot read the turns: ") + sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_bind_int(rows, 1, board);
    struct row {
        std::string hall, game;
        int board;
        json_object fields;
    };
    // All turns are held in memory, because the header needs every column name and the last turn
    // may still bring a new one.
    std::vector<row> turns;
    std::vector<std::string> columns;
    std::map<std::string, size_t> column_places;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        row turn{column_text(rows, 0), column_text(rows, 2), sqlite3_column_int(rows, 1), {}};
        read_json_object(column_text(rows, 3), turn.fields);
        // emplace succeeds only for a name not met before. Turns with fields a, b and then a, c
        // give the columns a, b, c.
        for (const json_field& field : turn.fields.fields)
            if (column_places.emplace(field.name, columns.size()).second) columns.push_back(field.name);
        turns.push_back(std::move(turn));
    }
    // Ends the read before any output, so a slow reader of the CSV does not hold the database.
    sqlite3_finalize(rows);
    std::fputs("hall,board,game", out);
    for (const std::string& column : columns) {
        std::fputc(',', out);
        write_csv_field(out, column);
    }
    std::fputc('\n', out);
    for (const row& turn : turns) {
        write_csv_field(out, turn.hall);
        std::fprintf(out, ",%d,", turn.board);
        write_csv_field(out, turn.game);
        for (const std::string& column : columns) {
            std::fputc(',', out);
            // The comma is already out, so a turn without this field leaves an empty place and
            // later columns stay in line.
            const json_field* field = turn.fields.find(column);
            if (field != nullptr) write_csv_field(out, field->text);
        }
        std::fputc('\n', out);
    }
    // Output is buffered, so a full disk may show only when the buffer is flushed.
    return std::fflush(out) == 0;
}

std::vector<turn_gap> hall_database::gaps(int board) {
    std::vector<turn_gap> found;
    sqlite3_stmt* rows = nullptr;
    const char* sql =
        "SELECT hall, board, game, sequence FROM turns WHERE ?1 = 0 OR board = ?1 ORDER BY hall, board, game, sequence";
    if (sqlite3_prepare_v2(db_, sql, -1, &rows, nullptr) != SQLITE_OK) return found;
    sqlite3_bind_int(rows, 1, board);
    std::string hall, game;
    int last_board = 0;
    // Sequence numbers start at 1 in every game, so a game whose first stored turn is 3 has a gap
    // from 1 to 2.
    int64_t expected = 1;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const std::string row_hall = column_text(rows, 0);
        const int row_board = sqlite3_column_int(rows, 1);
        const std::string row_game = column_text(rows, 2);
        const int64_t sequence = sqlite3_column_int64(rows, 3);
        // The query's order keeps a game's turns together and rising, so a change in any part of
        // the key means a new game.
        if (row_hall != hall || row_board != last_board || row_game != game) {
            hall = row_hall;
            last_board = row_board;
            game = row_game;
            expected = 1;
        }
        // With turns 1, 2 and 5, expected is 3 when 5 arrives and the gap is 3 to 4. Turns missing
        // after the last stored one cannot be seen here.
        if (sequence > expected) found.push_back({hall, last_board, game, expected, sequence - 1});
        expected = sequence + 1;
    }
    sqlite3_finalize(rows);
    return found;
}
