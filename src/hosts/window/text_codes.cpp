// Typed text into code page 437, the PC's character set, so a layout's
// accented letters reach the program as the PC's own codes.
#include <cstddef>
#include <cstdint>

#include "hosts/window/key_mapping.h"
#include "platform/cp437_unicode.h"

namespace {

// One UTF-8 character from text; 0xFFFD for a broken sequence. Advances
// text past what it read.
uint32_t next_code_point(const unsigned char*& text) {
    unsigned char lead = *text++;
    if (lead < 0x80) return lead;
    int continuation = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (continuation < 0 || lead >= 0xF8) return 0xFFFD;
    uint32_t value = lead & (0x3F >> continuation);
    for (int i = 0; i < continuation; ++i) {
        if ((*text & 0xC0) != 0x80) return 0xFFFD;
        value = (value << 6) | (*text++ & 0x3F);
    }
    return value;
}

}  // namespace

int cp437_code_for(uint32_t code_point) {
    // The keyboard types printable characters only: no control codes and
    // none of the PC's symbols in place of them.
    int code = cp437_code_of(code_point);
    return (code >= 0x20 && code < 0x7F) || code >= 0x80 ? code : -1;
}

size_t codes_for_text(const char* utf8, uint16_t modifiers, uint8_t* out, size_t capacity) {
    const bool alt = (modifiers & KMOD_LALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0 && (modifiers & KMOD_RALT) == 0;
    if (alt || ctrl) return 0;
    size_t count = 0;
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    while (*text != 0 && count < capacity) {
        int code = cp437_code_for(next_code_point(text));
        if (code >= 0) out[count++] = static_cast<uint8_t>(code);
    }
    return count;
}
