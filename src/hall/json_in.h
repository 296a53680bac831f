// A JSON object as a board sends it, read strictly: one object whose fields
// are kept in their order, each a text, a number, true, false, null, or
// (kept as its text) an object or array. Anything else, or nesting deeper
// than a few levels, is malformed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class json_kind : uint8_t { text, number, boolean, null, object, array };

struct json_field {
    std::string name;
    json_kind kind = json_kind::null;
    std::string text;  // a text's value unescaped; a number, object or array as written
    bool boolean = false;
    // A number that is whole and fits 64 bits.
    bool is_whole = false;
    int64_t whole = 0;
};

struct json_object {
    std::vector<json_field> fields;
    const json_field* find(std::string_view name) const;
};

// False for anything but one well-formed object (with nothing after it but
// white space).
bool read_json_object(std::string_view input, json_object& object);
