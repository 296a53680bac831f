/*
 * Turns a key and the modifiers held with it into what a PC keyboard delivers: a single character
 * byte or an extended scan code, or nothing for a combination without a code. codes_of works out
 * all four variants of a key, and pc_code_for then picks one by modifier. The other functions
 * translate between keys and their names, or find the key for a typed letter or digit. Nothing
 * here keeps state, but the tables and the range arithmetic rely on the order of the pc_key enum,
 * so reordering its members means changing them too.
 */
#include "platform/pc_keys.h"

namespace {

constexpr pc_code none{};
constexpr pc_code code(uint8_t value) { return {pc_code::kind::code, value}; }
constexpr pc_code extended(uint8_t scan_code) { return {pc_code::kind::extended, scan_code}; }

// One key's codes: alone, with Shift, with Ctrl, with Alt.
struct key_codes {
    // The brace lists in codes_of fill these by position, so the order here must match theirs.
    pc_code plain, shift, ctrl, alt;
};

// The scan codes of the letter keys, a to z.
constexpr uint8_t letter_scan_codes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                           49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The cursor and editing keys: scan code alone and with Shift, with Ctrl,
// with Alt; up to del in the enum's order.
constexpr uint8_t editing_codes[10][3] = {
    {72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}, {71, 119, 151},
    {79, 117, 159}, {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163},
};

// Indexed by the enum's own value. A list shorter than pc_key_count still compiles and leaves
// empty names at the end.
constexpr std::string_view names[pc_key_count] = {
    "",          "Escape",    "Enter",      "Backspace", "Tab",      "Space",      "ArrowUp",
    "ArrowDown", "ArrowLeft", "ArrowRight", "Home",      "End",      "PageUp",     "PageDown",
    "Insert",    "Delete",    "F1",         "F2",        "F3",       "F4",         "F5",
    "F6",        "F7",        "F8",         "F9",        "F10",      "F11",        "F12",
    "KeyA",      "KeyB",      "KeyC",       "KeyD",      "KeyE",     "KeyF",       "KeyG",
    "KeyH",      "KeyI",      "KeyJ",       "KeyK",      "KeyL",     "KeyM",       "KeyN",
    "KeyO",      "KeyP",      "KeyQ",       "KeyR",      "KeyS",     "KeyT",       "KeyU",
    "KeyV",      "KeyW",      "KeyX",       "KeyY",      "KeyZ",     "Digit0",     "Digit1",
    "Digit2",    "Digit3",    "Digit4",     "Digit5",    "Digit6",   "Digit7",     "Digit8",
    "Digit9",    "Minus",     "Equal",      "BracketLeft", "BracketRight", "Backslash",
};

int offset(pc_key key, pc_key first) { return static_cast<int>(key) - static_cast<int>(first); }
bool in_range(pc_key key, pc_key first, pc_key last) { return key >= first && key <= last; }

key_codes codes_of(pc_key key) {
    if (in_range(key, pc_key::up, pc_key::del)) {
        const uint8_t* c = editing_codes[offset(key, pc_key::up)];
        // Shift changes nothing here: up gives 72 with or without it, 141 with Ctrl and 152 with
        // Alt.
        return {extended(c[0]), extended(c[0]), extended(c[1]), extended(c[2])};
    }
    if (in_range(key, pc_key::f1, pc_key::f10)) {
        const auto n = static_cast<uint8_t>(offset(key, pc_key::f1));
        // F3 has n = 2, so it gives 61, 86, 96 and 106.
        return {extended(59 + n), extended(84 + n), extended(94 + n), extended(104 + n)};
    }
    // A range of its own, because F10 ends at 68 and F11 starts again at 133.
    if (in_range(key, pc_key::f11, pc_key::f12)) {
        const auto n = static_cast<uint8_t>(offset(key, pc_key::f11));
        return {extended(133 + n), extended(135 + n), extended(137 + n), extended(139 + n)};
    }
    if (in_range(key, pc_key::a, pc_key::z)) {
        const auto n = static_cast<uint8_t>(offset(key, pc_key::a));
        // For C, n is 2: 'c', 'C', control code 3, and scan code 46 with Alt.
        return {code('a' + n), code('A' + n), code(1 + n), extended(letter_scan_codes[n])};
    }
    if (in_range(key, pc_key::digit_0, pc_key::digit_9)) {
        const auto n = static_cast<uint8_t>(offset(key, pc_key::digit_0));
        // Alt with 1..9, 0 gives 120..129; with Ctrl only 2 (a NUL, which
        // the BIOS gives as 0, 3) and 6 have codes.
        const pc_code ctrl = n == 2 ? extended(3) : n == 6 ? code(30) : none;
        // Digit 0 ends the Alt run, so it needs its own case: 119 + n would give 119 instead of
        // 129.
        return {code('0' + n), none, ctrl, extended(n == 0 ? 129 : 119 + n)};
    }
    switch (key) {
    case pc_key::escape: return {code(27), code(27), code(27), extended(1)};
    case pc_key::enter: return {code(13), code(13), code(10), extended(28)};
    case pc_key::backspace: return {code(8), code(8), code(127), extended(14)};
    case pc_key::tab: return {code(9), extended(15), extended(148), extended(165)};
    case pc_key::space: return {code(32), code(32), code(32), code(32)};
    case pc_key::minus: return {code('-'), none, code(31), extended(130)};
    case pc_key::equal: return {code('='), none, none, extended(131)};
    case pc_key::bracket_left: return {code('['), none, code(27), extended(26)};
    case pc_key::bracket_right: return {code(']'), none, code(29), extended(27)};
    case pc_key::backslash: return {code('\\'), none, code(28), extended(43)};
    default: return {};
    }
}

}  // namespace

pc_code pc_code_for(pc_key key, uint8_t modifiers) {
    // One modifier decides, Alt before Ctrl before Shift: Ctrl+Alt+A gives extended 30. A
    // combination without a code stays none and does not fall back to the plain key.
    const key_codes codes = codes_of(key);
    if ((modifiers & pc_alt) != 0) return codes.alt;
    if ((modifiers & pc_ctrl) != 0) return codes.ctrl;
    if ((modifiers & pc_shift) != 0) return codes.shift;
    return codes.plain;
}

std::string_view pc_key_name(pc_key key) {
    const int index = static_cast<int>(key);
    return index < pc_key_count ? names[index] : std::string_view();
}

pc_key pc_key_named(std::string_view name) {
    if (name.empty()) return pc_key::none;
    // Starts at 1 because entry 0 is the empty name. The match is exact, including case.
    for (int index = 1; index < pc_key_count; ++index)
        if (names[index] == name) return static_cast<pc_key>(index);
    return pc_key::none;
}

// Both cases give the same key, so a capital only comes back from pc_code_for if the caller adds
// pc_shift. Space and punctuation give none.
pc_key pc_key_for_character(char c) {
    if (c >= 'a' && c <= 'z') return static_cast<pc_key>(static_cast<int>(pc_key::a) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<pc_key>(static_cast<int>(pc_key::a) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<pc_key>(static_cast<int>(pc_key::digit_0) + (c - '0'));
    return pc_key::none;
}
