/*
 * Builds code points from UTF-8 bytes in a decoder that the caller keeps between calls, and reads
 * strings through the same steps with a fresh decoder for each character.
 */
#include "platform/front_ends/utf8.h"

int32_t utf8_take(utf8_decoder& decoder, uint8_t byte) {
    if (decoder.left > 0 && utf8_is_continuation(byte)) {
        decoder.value = (decoder.value << 6) | (byte & 0x3F);
        if (--decoder.left > 0) return utf8_more;
        const char32_t value = decoder.value;
        const bool valid = value >= decoder.minimum && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF);
        return valid ? static_cast<int32_t>(value) : utf8_broken;
    }
    decoder.left = 0;
    if (byte < 0x80) return byte;
    // Turns away stray continuations, 0xC0 and 0xC1, which could only start overlong forms, and
    // leads whose values would all pass 0x10FFFF.
    if (byte < 0xC2 || byte > 0xF4) return utf8_broken;
    decoder.left = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    // The least value this length may spell: E0 80 80 gives 0, below 0x800, so its last byte
    // returns utf8_broken.
    decoder.minimum = byte < 0xE0 ? 0x80 : byte < 0xF0 ? 0x800 : 0x10000;
    decoder.value = byte & (byte < 0xE0 ? 0x1F : byte < 0xF0 ? 0x0F : 0x07);
    return utf8_more;
}

bool utf8_next(std::string_view text, size_t& i, char32_t& code_point) {
    utf8_decoder decoder;
    for (size_t j = i; j < text.size(); ++j) {
        const auto byte = static_cast<uint8_t>(text[j]);
        // A byte that cuts the character short begins another.
        if (j > i && !utf8_is_continuation(byte)) return false;
        const int32_t result = utf8_take(decoder, byte);
        if (result == utf8_more) continue;
        if (result == utf8_broken) return false;
        i = j + 1;
        code_point = static_cast<char32_t>(result);
        return true;
    }
    // Reached when i is at or past the end, or the text ends inside a character.
    return false;
}
