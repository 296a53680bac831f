/*
 * Reads a hall's address into its parts and writes it back as text. read_hall_address works from
 * left to right: read_scheme settles TLS and the default port, then come the host, an optional
 * port and the hall's name, each step starting where the one before stopped. The first part that
 * does not fit ends the reading through refuse, with one line saying why.
 */
#include "hosts/hall/hall_address.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Returns false so that a caller can refuse in one statement. At most 120 characters of the
// address are quoted, which leaves room for the reason after a long one.
bool refuse(char* message, size_t message_size, const char* url, const char* why) {
    std::snprintf(message, message_size, "--hall=%.120s: %s", url, why);
    return false;
}

// Leaves out /, + and #, which have a meaning of their own in MQTT topics.
bool is_name_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The colon is for IPv6 addresses; a host without brackets is cut at its first colon, so it cannot
// hold one.
bool is_host_character(char c) { return is_name_character(c) || c == '.' || c == ':'; }

}  // namespace

bool is_hall_name(const char* name) {
    const size_t length = std::strlen(name);
    // 48 characters and the terminating zero just fill hall_name_size.
    if (length == 0 || length >= hall_name_size) return false;
    for (const char* at = name; *at != '\0'; ++at)
        if (!is_name_character(*at)) return false;
    return true;
}

namespace {

// The scheme, and the port it has unless one is given: the rest of the
// address, or nullptr when the scheme is none of reach's.
const char* read_scheme(const char* url, hall_address& address, hall_reach reach) {
    const bool websockets = reach == hall_reach::websockets;
    const char* const plain = websockets ? "ws://" : "mqtt://";
    const char* const secure = websockets ? "wss://" : "mqtts://";
    const char* rest = nullptr;
    // The two schemes cannot be confused, whatever the order of the tests: after mqtt one has a
    // colon and the other an s. Capitals are not accepted.
    if (std::strncmp(url, plain, std::strlen(plain)) == 0) {
        rest = url + std::strlen(plain);
    } else if (std::strncmp(url, secure, std::strlen(secure)) == 0) {
        rest = url + std::strlen(secure);
        address.tls = true;
    } else {
        return nullptr;
    }
    address.websocket = websockets;
    if (websockets)
        address.port = address.tls ? hall_wss_port : hall_ws_port;
    else
        address.port = address.tls ? hall_mqtts_port : hall_mqtt_port;
    return rest;
}

}  // namespace

bool read_hall_address(const char* url, hall_address& address, char* message, size_t message_size, hall_reach reach) {
    address = hall_address{};
    const bool websockets = reach == hall_reach::websockets;
    const char* rest = read_scheme(url, address, reach);
    if (rest == nullptr)
        return refuse(message, message_size, url,
                      websockets ? "a browser reaches the hall's broker over its WebSockets: the address begins "
                                   "with ws:// or wss://"
                                 : "the address begins with mqtt:// or mqtts://");

    // The host: [IPv6] or up to the port's colon or the hall's slash.
    const char* host_end = nullptr;
    const char* after_host = nullptr;
    const char* host_start = rest;
    if (*rest == '[') {
        host_start = rest + 1;
        host_end = std::strchr(host_start, ']');
        if (host_end == nullptr) return refuse(message, message_size, url, "an IPv6 address ends with ]");
        after_host = host_end + 1;
    } else {
        // Without a colon or slash this runs to the end of the text, and the missing hall is
        // refused below.
        host_end = rest + std::strcspn(rest, ":/");
        after_host = host_end;
    }
    const size_t host_length = static_cast<size_t>(host_end - host_start);
    if (host_length == 0 || host_length >= hall_host_size)
        return refuse(message, message_size, url, "no host, or a host too long");
    for (const char* at = host_start; at < host_end; ++at)
        if (!is_host_character(*at)) return refuse(message, message_size, url, "the host has a character no host has");
    std::memcpy(address.host, host_start, host_length);
    address.host[host_length] = '\0';

    const char* at = after_host;
    if (*at == ':') {
        ++at;
        char* end = nullptr;
        const long port = std::strtol(at, &end, 10);
        // The number has to run right up to the slash, so 1883x is refused; one too large for a
        // long comes back as the largest long and fails the range.
        if (end == at || port < 1 || port > 65535 || *end != '/')
            return refuse(message, message_size, url, "the port is a number from 1 to 65535");
        address.port = static_cast<uint16_t>(port);
        at = end;
    }
    // Without a port, at is still just after the host and the scheme's port stands. A second slash
    // is refused too, as no name character.
    if (*at != '/' || !is_hall_name(at + 1))
        return refuse(message, message_size, url,
                      websockets ? "the hall's name follows the host: 1 to 48 letters, digits, - or _ "
                                   "(ws://HOST:PORT/HALL)"
                                 : "the hall's name follows the host: 1 to 48 letters, digits, - or _ "
                                   "(mqtt://HOST/HALL)");
    // The name's length is already checked, so nothing is cut off.
    std::snprintf(address.hall, sizeof address.hall, "%s", at + 1);
    return true;
}

void format_broker_address(const hall_address& address, char* text, size_t size) {
    const bool bracketed = std::strchr(address.host, ':') != nullptr;
    const char* scheme = address.websocket ? (address.tls ? "wss" : "ws") : (address.tls ? "mqtts" : "mqtt");
    std::snprintf(text, size, "%s://%s%s%s:%u", scheme, bracketed ? "[" : "", address.host, bracketed ? "]" : "",
                  static_cast<unsigned>(address.port));
}

// Size must be at least 1, since the text is measured after the first part is written. If that
// part fills the buffer, the hall is left off.
void format_hall_address(const hall_address& address, char* text, size_t size) {
    format_broker_address(address, text, size);
    const size_t length = std::strlen(text);
    if (length + 1 < size) std::snprintf(text + length, size - length, "/%s", address.hall);
}
