/*
 * Builds JSON by appending to one string, with a single flag that decides where commas go. Each
 * field passes through name(), which writes a comma unless the field is the first in its object.
 * Opening an object sets the flag and closing clears it, so no stack is needed: after
 * {"a":1,"b":{} the next field gets its comma. Nothing checks the nesting, so callers must pair
 * every open() or object() with a close().
 */
#include "hosts/hall/json_out.h"

#include <cstdio>
#include <cstring>

json_out& json_out::open() {
    out_ += '{';
    first_ = true;
    return *this;
}

json_out& json_out::close() {
    out_ += '}';
    first_ = false;
    return *this;
}

json_out& json_out::object(const char* field) {
    name(field);
    return open();
}

void json_out::name(const char* field) {
    if (!first_) out_ += ',';
    first_ = false;
    escaped(field, std::strlen(field));
    out_ += ':';
}

void json_out::escaped(const char* value, size_t length) {
    out_ += '"';
    for (size_t index = 0; index < length; ++index) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and get escaped as
        // control characters.
        const unsigned char c = static_cast<unsigned char>(value[index]);
        if (c == '"' || c == '\\') {
            out_ += '\\';
            out_ += static_cast<char>(c);
        } else if (c < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", c);
            out_ += code;
        } else {
            out_ += static_cast<char>(c);
        }
    }
    out_ += '"';
}

json_out& json_out::text(const char* field, const char* value) {
    name(field);
    escaped(value, std::strlen(value));
    return *this;
}

json_out& json_out::text_or_null(const char* field, const char* value) {
    return value == nullptr || value[0] == '\0' ? null(field) : text(field, value);
}

json_out& json_out::number(const char* field, int64_t value) {
    name(field);
    out_ += std::to_string(value);
    return *this;
}

json_out& json_out::boolean(const char* field, bool value) {
    name(field);
    out_ += value ? "true" : "false";
    return *this;
}

json_out& json_out::null(const char* field) {
    name(field);
    out_ += "null";
    return *this;
}

json_out& json_out::raw(const char* field, const std::string& json) {
    name(field);
    out_ += json;
    return *this;
}

// So -12 and 0 go out bare, while 007, 1.5, a lone minus and a number of 19 digits go out as
// quoted text.
json_out& json_out::record_value(const char* field, const char* value, size_t length) {
    // Digits with at most a leading minus, short enough for 64 bits, and no
    // leading zero that JSON would refuse.
    size_t digits_from = length > 0 && value[0] == '-' ? 1 : 0;
    bool whole =
        length > digits_from && length - digits_from <= 18 && (value[digits_from] != '0' || length - digits_from == 1);
    for (size_t index = digits_from; whole && index < length; ++index)
        whole = value[index] >= '0' && value[index] <= '9';
    name(field);
    if (whole)
        out_.append(value, length);
    else
        escaped(value, length);
    return *this;
}
