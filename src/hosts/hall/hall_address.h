// Where a tournament hall's broker is, as a board and the recorder are
// told: mqtt://HOST[:PORT]/HALL, or mqtts://... for TLS with the system's
// certificates. HALL names the hall in the topics (kalvendrome/HALL/...).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t hall_name_size = 49;  // 48 characters: letters, digits, - and _
constexpr size_t hall_host_size = 256;
constexpr uint16_t hall_mqtt_port = 1883;
constexpr uint16_t hall_mqtts_port = 8883;

struct hall_address {
    bool tls = false;
    char host[hall_host_size] = "";  // a name, an IPv4 address, or an IPv6 one without its brackets
    uint16_t port = 0;
    char hall[hall_name_size] = "";
};

// False, with one line in message, for anything else than the form above.
bool read_hall_address(const char* url, hall_address& address, char* message, size_t message_size);

// The address written back, for messages: mqtt://127.0.0.1:1883/hall.
void format_hall_address(const hall_address& address, char* text, size_t size);

// A hall's name: 1 to 48 letters, digits, - or _, so that it is one level
// of a topic and a safe file name.
bool is_hall_name(const char* name);

// A board's number: 1 to most_boards.
constexpr int most_boards = 9999;
