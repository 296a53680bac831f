// libmosquitto, loaded only when a board reports to a hall (--hall): the
// clock without it neither needs nor loads the library. Calls go through
// the table below (mqtt.mosquitto_publish(...)), with the library's own
// declarations and types.
#pragma once

#include <dlfcn.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <string>

// clang-format off
#define KALVENDROME_MOSQUITTO_FUNCTIONS(X)                                                               \
    X(mosquitto_lib_init) X(mosquitto_new) X(mosquitto_destroy) X(mosquitto_int_option)                  \
    X(mosquitto_username_pw_set) X(mosquitto_will_set) X(mosquitto_connect_bind_v5)                      \
    X(mosquitto_loop) X(mosquitto_socket) X(mosquitto_reconnect) X(mosquitto_threaded_set)                \
    X(mosquitto_disconnect) X(mosquitto_publish)                                                          \
    X(mosquitto_connect_v5_callback_set) X(mosquitto_disconnect_v5_callback_set)                         \
    X(mosquitto_publish_v5_callback_set) X(mosquitto_strerror)          \
    X(mosquitto_reason_string) X(mosquitto_property_add_int32) X(mosquitto_property_free_all)
// clang-format on

// A pointer for each call, with the type of its declaration, as the SDL
// table has them (hosts/sdl/sdl_library.h); a missing call stays null.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define KALVENDROME_MOSQUITTO_POINTER(name) decltype(&::name) name = nullptr;

struct mosquitto_functions {
    KALVENDROME_MOSQUITTO_FUNCTIONS(KALVENDROME_MOSQUITTO_POINTER)
};

extern mosquitto_functions mqtt;

// Loads libmosquitto once (later calls give the first answer). False, with
// the reason, when the library or one of its calls is missing.
bool load_mosquitto(std::string& why_not);
