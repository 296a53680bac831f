/*
 * Turns an MQTT topic and its payload into plain structs, or gives the first reason found to
 * ignore the message. The topic comes first, because the board number it yields is what the hall
 * and board inside the payload are compared with. Turn and state payloads then pass the size
 * limit, the JSON reader, the owner check and the field checks, in that order; an online payload
 * is a bare word and needs no JSON. Nothing is remembered between calls.
 */
#include "hall/hall_messages_in.h"

#include <cstdlib>

#include "hall/json_in.h"
#include "hosts/hall/hall_address.h"
#include "hosts/hall/json_out.h"

namespace {

constexpr size_t longest_game_text = 40;
constexpr size_t longest_source = 160;

bool is_text(const json_field* field) { return field != nullptr && field->kind == json_kind::text; }
// The value alone is not enough: 3.0 or 1e2 is a number too, but the reader marks as whole only
// plain digits that fit 64 bits.
bool is_whole(const json_field* field) {
    return field != nullptr && field->kind == json_kind::number && field->is_whole;
}

// The hall and the board inside a message, against its topic's.
ignore_reason check_owner(const json_object& object, std::string_view hall, int board) {
    // find gives null for an absent field and both helpers refuse null, so a missing field and a
    // wrongly typed one end the same way.
    const json_field* hall_field = object.find("hall");
    const json_field* board_field = object.find("board");
    if (!is_text(hall_field) || !is_whole(board_field)) return ignore_reason::wrong_type;
    if (hall_field->text != hall || board_field->whole != board) return ignore_reason::not_its_board;
    const json_field* source = object.find("source");
    // Once this has passed, read_turn and read_state can use find("source") without testing for
    // null again.
    if (!is_text(source) || source->text.size() > longest_source) return ignore_reason::wrong_type;
    return ignore_reason::none;
}

// Fields kept out of the columns. "move" and "player" are not among them, so they end up both as
// columns and as members of turn_in.
bool is_meta_field(const std::string& name) {
    return name == "hall" || name == "board" || name == "game" || name == "sequence" || name == "source" ||
           name == "white_name" || name == "black_name";
}

// The record's columns: every field but the message's own, each a text or
// a number.
bool read_columns(const json_object& object, turn_in& turn) {
    json_out columns;
    columns.open();
    for (const json_field& field : object.fields) {
        if (is_meta_field(field.name)) continue;
        // A number is passed on in the characters it came in, so 1.50 is not rounded through a
        // double. A boolean, null, array or object in any column rejects the whole turn.
        if (field.kind == json_kind::text)
            columns.text(field.name.c_str(), field.text.c_str());
        else if (field.kind == json_kind::number)
            columns.raw(field.name.c_str(), field.text);
        else
            return false;
        // For a text field this is the decoded text without its quotes; for a number, the digits
        // as written.
        turn.columns.emplace_back(field.name, field.text);
    }
    turn.columns_json = columns.close().str();
    return true;
}

}  // namespace

const char* ignore_reason_name(ignore_reason reason) {
    switch (reason) {
    case ignore_reason::none: return "none";
    case ignore_reason::too_large: return "too_large";
    case ignore_reason::malformed: return "malformed";
    case ignore_reason::wrong_type: return "wrong_type";
    case ignore_reason::not_its_board: return "not_its_board";
    case ignore_reason::foreign_topic: return "foreign_topic";
    case ignore_reason::board_out_of_range: return "board_out_of_range";
    }
    return "unknown";
}

hall_topic read_hall_topic(std::string_view topic, std::string_view hall, ignore_reason& reason) {
    hall_topic read{};
    // Set in advance, so that each return before the number is judged already carries the right
    // reason.
    reason = ignore_reason::foreign_topic;
    const std::string prefix = std::string("kalvendrome/") + std::string(hall) + "/board/";
    if (topic.substr(0, prefix.size()) != prefix) return read;
    std::string_view rest = topic.substr(prefix.size());
    // With hall "main", "kalvendrome/main/board/12/turns" leaves "12/turns" here, which splits
    // into number "12" and leaf "turns". The leaf is all that follows the slash, so "12/turns/x"
    // matches no kind.
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return read;
    const std::string_view number = rest.substr(0, slash);
    const std::string_view leaf = rest.substr(slash + 1);
    topic_kind kind = topic_kind::foreign;
    if (leaf == "turns") kind = topic_kind::turns;
    if (leaf == "state") kind = topic_kind::state;
    if (leaf == "online") kind = topic_kind::online;
    // The leaf is judged before the number: "board/0/chat" is foreign, while "board/0/turns" is
    // out of range.
    if (kind == topic_kind::foreign) return read;
    // A number as a board writes it: digits, no leading zero.
    bool digits = !number.empty() && number.size() <= 9 && number[0] != '0';
    for (const char c : number) digits = digits && c >= '0' && c <= '9';
    // At most nine digits reach strtol, and 999999999 fits even a 32-bit long, so the conversion
    // cannot overflow.
    const long board = digits ? std::strtol(std::string(number).c_str(), nullptr, 10) : 0;
    if (!digits || board < 1 || board > most_boards) {
        reason = ignore_reason::board_out_of_range;
        return read;
    }
    // Filled in only after every check, so a refused topic comes back as foreign with board 0.
    read.kind = kind;
    read.board = static_cast<int>(board);
    reason = ignore_reason::none;
    return read;
}

ignore_reason read_turn(std::string_view payload, std::string_view hall, int board, turn_in& turn) {
    if (payload.size() > largest_hall_message) return ignore_reason::too_large;
    json_object object;
    if (!read_json_object(payload, object)) return ignore_reason::malformed;
    const ignore_reason owner = check_owner(object, hall, board);
    if (owner != ignore_reason::none) return owner;
    const json_field* game = object.find("game");
    const json_field* sequence = object.find("sequence");
    if (!is_text(game) || game->text.empty() || game->text.size() > longest_game_text) return ignore_reason::wrong_type;
    if (!is_whole(sequence) || sequence->whole < 1) return ignore_reason::wrong_type;
    // Clears what an earlier message left in the struct, since the columns are appended. A refusal
    // above this line leaves turn untouched; one below it leaves turn partly filled.
    turn = turn_in{};
    turn.game = game->text;
    turn.sequence = sequence->whole;
    turn.source = object.find("source")->text;
    // Both names may be absent and then stay empty, but a name that is present must be text: even
    // null is refused.
    for (const char* name : {"white_name", "black_name"}) {
        const json_field* field = object.find(name);
        if (field == nullptr) continue;
        if (!is_text(field)) return ignore_reason::wrong_type;
        (name[0] == 'w' ? turn.white_name : turn.black_name) = field->text;
    }
    if (!read_columns(object, turn)) return ignore_reason::wrong_type;
    const json_field* move = object.find("move");
    const json_field* player = object.find("player");
    // read_columns has taken these two as either text or number; here the type of each is settled.
    // Absent, they keep 0 and the empty string.
    if (move != nullptr && !is_whole(move)) return ignore_reason::wrong_type;
    if (player != nullptr && !is_text(player)) return ignore_reason::wrong_type;
    if (move != nullptr) turn.move = move->whole;
    if (player != nullptr) turn.player = player->text;
    return ignore_reason::none;
}

ignore_reason read_state(std::string_view payload, std::string_view hall, int board, state_in& state) {
    if (payload.size() > largest_hall_message) return ignore_reason::too_large;
    json_object object;
    if (!read_json_object(payload, object)) return ignore_reason::malformed;
    const ignore_reason owner = check_owner(object, hall, board);
    if (owner != ignore_reason::none) return owner;
    const json_field* game = object.find("game");
    // The game has to be present, yet may be null, which becomes an empty string below. Leaving
    // the field out is a wrong type.
    if (game == nullptr || (game->kind != json_kind::null && !is_text(game))) return ignore_reason::wrong_type;
    if (is_text(game) && game->text.size() > longest_game_text) return ignore_reason::wrong_type;
    state.game = is_text(game) ? game->text : "";
    state.source = object.find("source")->text;
    return ignore_reason::none;
}

ignore_reason read_online(std::string_view payload, bool& online) {
    if (payload.size() > largest_hall_message) return ignore_reason::too_large;
    // The match is exact: "True", or "true" with a space after it, is malformed, and so is an
    // empty payload. online is written only on success.
    if (payload == "true" || payload == "false") {
        online = payload == "true";
        return ignore_reason::none;
    }
    return ignore_reason::malformed;
}
