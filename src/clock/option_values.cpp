#include "clock/option_values.h"

#include <cstdio>

bool read_number(const char*& text, int32_t most, int32_t& number) {
    if (*text < '0' || *text > '9') return false;
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text - '0');
        if (value > most) return false;
        ++text;
    }
    number = static_cast<int32_t>(value);
    return true;
}

bool read_whole_number(const char* text, int32_t least, int32_t most, int32_t& number) {
    return text != nullptr && read_number(text, most, number) && *text == '\0' && number >= least;
}

bool refuse(char* message, size_t message_size, const char* option, const char* value, const char* why) {
    std::snprintf(message, message_size, "--%s=%s: %s", option, value, why);
    return false;
}

bool read_delay_seconds(const char* option, const char* value, int32_t& seconds, char* message, size_t message_size) {
    if (read_whole_number(value, 0, most_added_seconds, seconds)) return true;
    return refuse(message, message_size, option, value, "not a number of seconds from 0 to 3600");
}
