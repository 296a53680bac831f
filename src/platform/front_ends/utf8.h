// UTF-8 into code points, for every front end's typed text: strict (no
// overlong forms, no surrogates, nothing past U+10FFFF), a byte at a time
// for input that arrives in pieces, or a character at a time from a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct utf8_decoder {
    char32_t value = 0;
    uint8_t left = 0;  // continuation bytes still to come
    char32_t minimum = 0;
};

constexpr int32_t utf8_more = -1;    // the character needs more bytes
constexpr int32_t utf8_broken = -2;  // the bytes are no character: dropped

constexpr bool utf8_is_continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// Takes one byte: the code point when it completes a character, else
// utf8_more or utf8_broken. A byte that is not a continuation while one is
// expected drops the character cut short and starts anew.
int32_t utf8_take(utf8_decoder& decoder, uint8_t byte);

// The character at text[i], i moved past it; false, with i unchanged, when
// the bytes there are not one.
bool utf8_next(std::string_view text, size_t& i, char32_t& code_point);
