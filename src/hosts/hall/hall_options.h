// The command line's options for a board of a tournament hall: where the
// hall's broker is and which board this is. Read by the front door, apart
// from the program's own options: the program knows nothing of the hall.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/hall/hall_address.h"

constexpr size_t hall_player_name_size = 49;  // 48 bytes of UTF-8
constexpr size_t hall_user_size = 65;
constexpr int hall_default_keepalive_seconds = 15;

struct hall_options {
    bool on = false;  // --hall was given
    hall_address address{};
    int board = 0;                                           // --board=N
    char names[2][hall_player_name_size] = {"", ""};         // White's, Black's; empty when not given
    char user[hall_user_size] = "";                          // --hall-user=NAME; empty for none
    int keepalive_seconds = hall_default_keepalive_seconds;  // --hall-keepalive=S
    bool others_given = false;                               // any of the options after --hall
};

enum class hall_option_taken { not_ours, taken, refused };

// One argument that begins with "--": taken into options when it is one
// of the hall's, refused with one line in message when its value is bad
// (--hall's address with the schemes of reach).
hall_option_taken take_hall_option(const char* argument, hall_options& options, char* message, size_t message_size,
                                   hall_reach reach = hall_reach::mqtt);

// Once all are read: --board and the others only with --hall, and --hall
// only with --board.
bool check_hall_options(const hall_options& options, char* message, size_t message_size);

// --help's lines for the hall's options.
extern const char hall_options_help[];

// Where a board's password comes from: never the command line.
constexpr char hall_password_variable[] = "KALVENDROME_HALL_PASSWORD";
