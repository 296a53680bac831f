// What the recorder takes from the hall's topics, read and checked: a
// message that is too large, malformed, of the wrong types, for another
// board than its topic names, or on a topic no board uses is ignored with
// its reason, which the recorder counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr size_t largest_hall_message = 4096;

enum class topic_kind : uint8_t { turns, state, online, foreign };

struct hall_topic {
    topic_kind kind = topic_kind::foreign;
    int board = 0;
};

enum class ignore_reason : uint8_t {
    none,
    too_large,           // over largest_hall_message bytes
    malformed,           // not one JSON object (online: not true or false)
    wrong_type,          // a field missing or of the wrong type
    not_its_board,       // the hall or board inside differs from the topic's
    foreign_topic,       // under the hall's topics, but no board's
    board_out_of_range,  // board/N with N not a board's number
};

const char* ignore_reason_name(ignore_reason reason);

// kalvendrome/HALL/board/N/turns, .../state, .../online. reason is set for
// a topic that is not one of these.
hall_topic read_hall_topic(std::string_view topic, std::string_view hall, ignore_reason& reason);

struct turn_in {
    std::string game;
    int64_t sequence = 0;
    std::string source;
    std::string white_name;
    std::string black_name;
    // The record's columns in order: a name and its value as JSON.
    std::vector<std::pair<std::string, std::string>> columns;
    std::string columns_json;  // the columns as one JSON object
    int64_t move = 0;
    std::string player;
};

ignore_reason read_turn(std::string_view payload, std::string_view hall, int board, turn_in& turn);

struct state_in {
    std::string game;  // empty before play
    std::string source;
};

ignore_reason read_state(std::string_view payload, std::string_view hall, int board, state_in& state);

ignore_reason read_online(std::string_view payload, bool& online);
