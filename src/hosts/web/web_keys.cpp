#include "hosts/web/web_keys.h"

#include <cstring>

#include "platform/cp437_unicode.h"

namespace {

using kind = web_key_action::kind;

web_key_action code(uint8_t value) { return {kind::code, value}; }
web_key_action extended(uint8_t value) { return {kind::extended, value}; }
constexpr web_key_action browser_key{kind::browser, 0};

bool is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The BIOS's codes for one extended key: alone (and with Shift), with
// Ctrl, with Alt.
struct extended_codes {
    const char* dom_code;
    const char* keypad_code;  // the same key on the keypad with Num Lock off
    uint8_t plain;
    uint8_t with_ctrl;
    uint8_t with_alt;
};

constexpr extended_codes nav_keys[] = {
    {"ArrowUp", "Numpad8", 72, 141, 152},    {"ArrowDown", "Numpad2", 80, 145, 160},
    {"ArrowLeft", "Numpad4", 75, 115, 155},  {"ArrowRight", "Numpad6", 77, 116, 157},
    {"Home", "Numpad7", 71, 119, 151},       {"End", "Numpad1", 79, 117, 159},
    {"PageUp", "Numpad9", 73, 132, 153},     {"PageDown", "Numpad3", 81, 118, 161},
    {"Insert", "Numpad0", 82, 146, 162},     {"Delete", "NumpadDecimal", 83, 147, 163},
};

// The PC's scan codes of the letter keys, by place A..Z.
constexpr uint8_t letter_scan_codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// "F1".."F12" as 1..12, else 0.
int function_number(const char* dom_code) {
    if (dom_code[0] != 'F' || dom_code[1] < '1' || dom_code[1] > '9') return 0;
    int number = dom_code[1] - '0';
    if (dom_code[2] == '\0') return number;
    if (number == 1 && dom_code[2] >= '0' && dom_code[2] <= '2' && dom_code[3] == '\0') return 10 + dom_code[2] - '0';
    return 0;
}

// "KeyA".."KeyZ" as 0..25, else -1.
int letter_place(const char* dom_code) {
    if (std::strncmp(dom_code, "Key", 3) == 0 && dom_code[3] >= 'A' && dom_code[3] <= 'Z' && dom_code[4] == '\0')
        return dom_code[3] - 'A';
    return -1;
}

// The browser's own keys, which the page never takes: reload, close, tabs,
// fullscreen, zoom and the developer tools (and everything with the
// command or Windows key).
bool browser_keeps(const char* dom_code, uint32_t modifiers) {
    const bool ctrl = (modifiers & web_ctrl) != 0;
    const bool shift = (modifiers & web_shift) != 0;
    const bool alt = (modifiers & web_alt) != 0;
    if ((modifiers & web_meta) != 0) return true;
    const int function = function_number(dom_code);
    if (function == 11 || function == 12) return true;
    if (function == 5 && (ctrl || shift)) return true;  // plain F5 is the program's
    if (function == 4 && (ctrl || alt)) return true;
    if (!ctrl || alt) return false;
    const int letter = letter_place(dom_code);
    if (letter >= 0) {
        const char name = static_cast<char>('A' + letter);
        if (name == 'R' || name == 'W' || name == 'T' || name == 'N' || name == 'Q') return true;
        if (shift && (name == 'I' || name == 'J' || name == 'C' || name == 'K')) return true;
        if (name == 'U') return true;
    }
    return is(dom_code, "Tab") || is(dom_code, "Equal") || is(dom_code, "Minus") || is(dom_code, "Digit0") ||
           is(dom_code, "NumpadAdd") || is(dom_code, "NumpadSubtract");
}

web_key_action function_key(int number, uint32_t modifiers) {
    const int index = number <= 10 ? number - 1 : number - 11;
    const bool alt = (modifiers & web_alt) != 0;
    const bool ctrl = (modifiers & web_ctrl) != 0;
    const bool shift = (modifiers & web_shift) != 0;
    if (number <= 10) {
        if (alt) return extended(static_cast<uint8_t>(104 + index));
        if (ctrl) return extended(static_cast<uint8_t>(94 + index));
        if (shift) return extended(static_cast<uint8_t>(84 + index));
        return extended(static_cast<uint8_t>(59 + index));
    }
    if (alt) return extended(static_cast<uint8_t>(139 + index));
    if (ctrl) return extended(static_cast<uint8_t>(137 + index));
    if (shift) return extended(static_cast<uint8_t>(135 + index));
    return extended(static_cast<uint8_t>(133 + index));
}

web_key_action alt_key(const char* dom_code) {
    const int letter = letter_place(dom_code);
    if (letter >= 0) return extended(letter_scan_codes[letter]);
    if (std::strncmp(dom_code, "Digit", 5) == 0 && dom_code[5] >= '0' && dom_code[5] <= '9' && dom_code[6] == '\0')
        return extended(static_cast<uint8_t>(dom_code[5] == '0' ? 129 : 120 + (dom_code[5] - '1')));
    if (is(dom_code, "Minus")) return extended(130);
    if (is(dom_code, "Equal")) return extended(131);
    return {};
}

// Ctrl with a character key, by the layout's character where it is a
// letter, else by the key's place.
web_key_action ctrl_key(const char* dom_code, char32_t typed) {
    if (typed >= 'a' && typed <= 'z') return code(static_cast<uint8_t>(typed - 'a' + 1));
    if (typed >= 'A' && typed <= 'Z') return code(static_cast<uint8_t>(typed - 'A' + 1));
    const int letter = letter_place(dom_code);
    if (letter >= 0) return code(static_cast<uint8_t>(letter + 1));
    if (typed == '[') return code(27);
    if (typed == '\\') return code(28);
    if (typed == ']') return code(29);
    return {};
}

}  // namespace

web_key_action web_action_for_key(const char* dom_code, char32_t typed, uint32_t modifiers) {
    if (browser_keeps(dom_code, modifiers)) return browser_key;
    const bool ctrl = (modifiers & web_ctrl) != 0;
    const bool alt_graph = (modifiers & web_alt_graph) != 0;
    // AltGr comes as Ctrl+Alt on some systems: it types.
    const bool alt = (modifiers & web_alt) != 0 && !alt_graph;
    const bool shift = (modifiers & web_shift) != 0;

    const bool enter = is(dom_code, "Enter") || is(dom_code, "NumpadEnter");
    if (enter && alt) return {kind::toggle_fullscreen, 0};
    if (enter) return code(ctrl ? 10 : 13);

    for (const extended_codes& key : nav_keys) {
        // A keypad key that types nothing is its cursor key (Num Lock off).
        if (is(dom_code, key.dom_code) || (typed == 0 && is(dom_code, key.keypad_code))) {
            if (alt) return extended(key.with_alt);
            if (ctrl) return extended(key.with_ctrl);
            return extended(key.plain);
        }
    }
    if (const int number = function_number(dom_code); number > 0) return function_key(number, modifiers);

    if (is(dom_code, "Escape")) return code(27);
    if (is(dom_code, "Backspace")) return code(ctrl ? 127 : 8);
    if (is(dom_code, "Tab")) {
        if (ctrl) return extended(148);
        if (shift) return extended(15);
        return code(9);
    }
    if (alt) return alt_key(dom_code);
    if (ctrl && !alt_graph) return ctrl_key(dom_code, typed);

    // Typed characters as code page 437 codes; the PC has no code for the
    // rest, which then do nothing.
    if (typed != 0) {
        const int typed_code = cp437_code_of(typed);
        if ((typed_code >= 0x20 && typed_code < 0x7F) || typed_code >= 0x80) return code(static_cast<uint8_t>(typed_code));
    }
    return {};
}
