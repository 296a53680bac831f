// Typed text into code page 437, the PC's character set, so a layout's
// accented letters reach the program as the PC's own codes.
#include <cstddef>
#include <cstdint>

#include "hosts/window/key_mapping.h"
#include "platform/cp437_unicode.h"
#include "platform/utf8.h"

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
    const std::string_view text(utf8);
    size_t i = 0;
    while (i < text.size() && count < capacity) {
        char32_t code_point = 0;
        // A broken sequence loses its first byte; what follows counts.
        if (!utf8_next(text, i, code_point)) {
            ++i;
            continue;
        }
        const int code = cp437_code_for(code_point);
        if (code >= 0) out[count++] = static_cast<uint8_t>(code);
    }
    return count;
}
