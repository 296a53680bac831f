// Where a tournament hall's broker is, as a board and the recorder are
// told: mqtt://HOST[:PORT]/HALL, or mqtts://... for TLS with the system's
// certificates; the browser's page reaches it over the broker's WebSockets,
// ws://HOST[:PORT]/HALL or wss://.... HALL names the hall in the topics
// (kalvendrome/HALL/...).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t hall_name_size = 49;  // 48 characters: letters, digits, - and _
constexpr size_t hall_host_size = 256;
constexpr uint16_t hall_mqtt_port = 1883;
constexpr uint16_t hall_mqtts_port = 8883;
// As any ws:// and wss:// address.
constexpr uint16_t hall_ws_port = 80;
constexpr uint16_t hall_wss_port = 443;

// How a front end reaches the broker: MQTT itself (libmosquitto), or the
// browser's WebSockets.
enum class hall_reach : uint8_t { mqtt, websockets };

struct hall_address {
    bool tls = false;
    bool websocket = false;          // ws:// or wss://
    char host[hall_host_size] = "";  // a name, an IPv4 address, or an IPv6 one without its brackets
    uint16_t port = 0;
    char hall[hall_name_size] = "";
};

// False, with one line in message, for anything else than the form above
// with the schemes of reach.
bool read_hall_address(const char* url, hall_address& address, char* message, size_t message_size,
                       hall_reach reach = hall_reach::mqtt);

// The address written back, for messages: mqtt://127.0.0.1:1883/hall.
void format_hall_address(const hall_address& address, char* text, size_t size);
// The broker's own address, without the hall: ws://127.0.0.1:9001.
void format_broker_address(const hall_address& address, char* text, size_t size);

// A hall's name: 1 to 48 letters, digits, - or _, so that it is one level
// of a topic and a safe file name.
bool is_hall_name(const char* name);

// A board's number: 1 to most_boards.
constexpr int most_boards = 9999;
