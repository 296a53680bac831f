/*
 * Turns command-line arguments into the hall's options, one argument per call, and afterwards
 * checks that the options given fit together. An argument is split at its first equals sign and
 * matched by its exact name, and its value goes to a reader for that kind of value. The readers
 * here store a value only after it has passed their checks; a refusal leaves one line in message.
 * Rules between options wait for the final check, so the options may come in whatever order.
 */
#include "hosts/hall/hall_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char hall_options_help[] =
    "  --hall=mqtt://HOST[:PORT]/HALL   report this board's clock to the hall's\n"
    "                        MQTT broker (mqtts:// for TLS with the system's\n"
    "                        certificates): what it shows, each turn's record line,\n"
    "                        and whether it is on; turns the hall cannot take yet\n"
    "                        are kept and sent when it is back\n"
    "                        (--hall=mqtt://127.0.0.1/hall)\n"
    "  --board=N             the board's number in the hall, 1 to 9999 (with --hall)\n"
    "  --names=WHITE,BLACK   the players' names, for the hall\n"
    "                        (--names=\"Ann Lee,Bo Park\")\n"
    "  --hall-user=NAME      the user name at the broker; the password comes from\n"
    "                        KALVENDROME_HALL_PASSWORD, never from the command line\n"
    "  --hall-keepalive=S    seconds between the board's signs of life, 5 to 600\n"
    "                        (default 15): the hall sees a vanished board as off\n"
    "                        within one and a half times that\n";

namespace {

// The result is always false, so a caller can write the message and fail in one expression, as in
// read_whole(...) || refuse(...).
bool refuse(char* message, size_t message_size, const char* what) {
    std::snprintf(message, message_size, "%s", what);
    return false;
}

// A whole number from low to high, and nothing after it.
bool read_whole(const char* value, long low, long high, int& number) {
    if (value == nullptr || *value == '\0') return false;
    char* end = nullptr;
    const long read = std::strtol(value, &end, 10);
    // An overflowing number needs no errno test: strtol then returns the limit of long, which the
    // range refuses. *end catches trailing text, as in 12x. strtol itself would accept a leading
    // plus or space, hence the last two tests.
    if (*end != '\0' || read < low || read > high || value[0] == '+' || value[0] == ' ') return false;
    number = static_cast<int>(read);
    return true;
}

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// count as below 0x20.
bool has_control_character(const char* text) {
    for (; *text != '\0'; ++text)
        if (static_cast<unsigned char>(*text) < 0x20 || *text == 0x7f) return true;
    return false;
}

bool read_names(const char* value, hall_options& options, char* message, size_t message_size) {
    // A missing value leaves comma null and so gets the same message as a value without a comma.
    // Either side of the comma may be empty.
    const char* comma = value == nullptr ? nullptr : std::strchr(value, ',');
    if (comma == nullptr || std::strchr(comma + 1, ',') != nullptr)
        return refuse(message, message_size, "--names takes two names joined by a comma: --names=\"WHITE,BLACK\"");
    // In Ann Lee,Bo Park the comma is at offset 7, so both lengths are 7. They are tested with >=
    // because each array must also hold the final NUL.
    const size_t white_length = static_cast<size_t>(comma - value);
    const size_t black_length = std::strlen(comma + 1);
    if (white_length >= hall_player_name_size || black_length >= hall_player_name_size)
        return refuse(message, message_size, "--names: a name has at most 48 bytes");
    if (has_control_character(value)) return refuse(message, message_size, "--names: a name has no control characters");
    // Both names have passed by now, so a refusal leaves the names stored earlier untouched.
    std::memcpy(options.names[0], value, white_length);
    options.names[0][white_length] = '\0';
    // The extra byte is the NUL that ends value. The first name is followed by the comma instead,
    // so its NUL is written by hand.
    std::memcpy(options.names[1], comma + 1, black_length + 1);
    return true;
}

bool read_user(const char* value, hall_options& options, char* message, size_t message_size) {
    if (value == nullptr || *value == '\0' || std::strlen(value) >= hall_user_size || has_control_character(value))
        return refuse(message, message_size, "--hall-user takes a name of 1 to 64 bytes");
    std::snprintf(options.user, sizeof options.user, "%s", value);
    return true;
}

}  // namespace

hall_option_taken take_hall_option(const char* argument, hall_options& options, char* message, size_t message_size,
                                   hall_reach reach) {
    // The caller must have seen the leading -- already. For --board=7, name_length is 5 and value
    // points at the 7; --board gives a null value, --board= an empty one.
    const char* name = argument + 2;
    const char* equals = std::strchr(name, '=');
    const size_t name_length = equals == nullptr ? std::strlen(name) : static_cast<size_t>(equals - name);
    const char* value = equals == nullptr ? nullptr : equals + 1;
    // Comparing the lengths first keeps hall from matching the start of hall-user.
    const auto is = [&](const char* option) {
        return std::strlen(option) == name_length && std::strncmp(name, option, name_length) == 0;
    };
    bool taken = true;
    if (is("hall")) {
        taken = value != nullptr && read_hall_address(value, options.address, message, message_size, reach);
        if (value == nullptr)
            refuse(message, message_size, "--hall takes the broker's address: --hall=mqtt://HOST/HALL");
        // When --hall is repeated, the last one decides: a bad address switches this off again.
        options.on = taken;
    } else if (is("board")) {
        taken = read_whole(value, 1, most_boards, options.board) ||
                refuse(message, message_size, "--board takes the board's number, 1 to 9999");
    } else if (is("names")) {
        taken = read_names(value, options, message, message_size);
    } else if (is("hall-user")) {
        taken = read_user(value, options, message, message_size);
    } else if (is("hall-keepalive")) {
        taken = read_whole(value, 5, 600, options.keepalive_seconds) ||
                refuse(message, message_size, "--hall-keepalive takes seconds, 5 to 600");
    } else if (is("hall-password")) {
        taken = refuse(message, message_size,
                       "the hall's password is never given on the command line: set KALVENDROME_HALL_PASSWORD");
    } else {
        return hall_option_taken::not_ours;
    }
    if (!is("hall")) options.others_given = true;
    return taken ? hall_option_taken::taken : hall_option_taken::refused;
}

bool check_hall_options(const hall_options& options, char* message, size_t message_size) {
    // 0 is the default and lies below the lowest number --board accepts, so it means that no board
    // was given.
    if (options.on && options.board == 0)
        return refuse(message, message_size, "--hall needs the board's number: --board=N");
    if (!options.on && options.others_given)
        return refuse(message, message_size, "--board, --names, --hall-user and --hall-keepalive go with --hall");
    return true;
}
