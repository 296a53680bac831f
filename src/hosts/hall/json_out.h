// A JSON document written into a string, field by field: what a board
// publishes. Texts are escaped as JSON asks; bytes of UTF-8 pass as they are.
#pragma once

#include <cstdint>
#include <string>

class json_out {
public:
    json_out& open();                    // {
    json_out& close();                   // }
    json_out& object(const char* name);  // "name":{ ... then close()
    json_out& text(const char* name, const char* value);
    json_out& text_or_null(const char* name, const char* value);  // null for empty
    json_out& number(const char* name, int64_t value);
    json_out& boolean(const char* name, bool value);
    json_out& null(const char* name);
    // A value already written as JSON (a number as a board sent it).
    json_out& raw(const char* name, const std::string& json);
    // A value as the record writes it: a whole number as a number, anything
    // else as a text.
    json_out& record_value(const char* name, const char* value, size_t length);
    const std::string& str() const { return out_; }

private:
    void name(const char* field);
    void escaped(const char* value, size_t length);
    std::string out_;
    bool first_ = true;
};
