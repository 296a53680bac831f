// Code page 437, the PC's character set, as Unicode: how front ends and
// pictures show the text screen's codes, and which code a typed character is.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point a code page 437 code shows (code 0 gives U+0000).
char32_t cp437_code_point(uint8_t code);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

// The code page 437 code (1..255) that shows code_point, or -1 if none does.
int cp437_code_of(char32_t code_point);
