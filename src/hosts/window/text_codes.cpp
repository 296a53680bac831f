// Typed text as characters: the platform turns them into the PC's codes,
// so a layout's accented letters reach the program as code page 437.
#include <cstddef>
#include <cstdint>

#include "hosts/window/key_mapping.h"
#include "platform/front_ends/utf8.h"

size_t characters_for_text(const char* utf8, uint16_t modifiers, char32_t* out, size_t capacity) {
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
        out[count++] = code_point;
    }
    return count;
}
