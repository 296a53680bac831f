// The PC keyboard's codes: which code (or 0 and which scan code) the BIOS
// gives for a key held with Shift, Ctrl or Alt. One table for every front
// end: each turns its own events into a key and its modifiers, or a typed
// character, and hands those to the platform (push_pc_key,
// push_typed_character), so every front end gives the same codes.
//
// Keys are named as a browser's KeyboardEvent.code names them ("ArrowUp",
// "KeyA", "F5"), so a front end can look a key up by its name.
#pragma once

#include <cstdint>
#include <string_view>

enum class pc_key : uint8_t {
    none,
    escape,
    enter,
    backspace,
    tab,
    space,
    up,
    down,
    left,
    right,
    home,
    end,
    page_up,
    page_down,
    insert,
    del,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    a,
    b,
    c,
    d,
    e,
    f,
    g,
    h,
    i,
    j,
    k,
    l,
    m,
    n,
    o,
    p,
    q,
    r,
    s,
    t,
    u,
    v,
    w,
    x,
    y,
    z,
    digit_0,
    digit_1,
    digit_2,
    digit_3,
    digit_4,
    digit_5,
    digit_6,
    digit_7,
    digit_8,
    digit_9,
    minus,
    equal,
    bracket_left,
    bracket_right,
    backslash,
};
constexpr int pc_key_count = static_cast<int>(pc_key::backslash) + 1;

// Modifiers held with a key, as bits. Alt wins over Ctrl, Ctrl over Shift.
enum pc_modifier : uint8_t {
    pc_shift = 1,
    pc_ctrl = 2,
    pc_alt = 4,
};

// What the keyboard gives: nothing, one code, or 0 and then value (an
// extended key's scan code).
struct pc_code {
    enum class kind : uint8_t { none, code, extended };
    kind what = kind::none;
    uint8_t value = 0;
    friend bool operator==(const pc_code&, const pc_code&) = default;
};

pc_code pc_code_for(pc_key key, uint8_t modifiers);

// The key's name ("ArrowDown"; "" for none), and the key of a name
// (pc_key::none for a name it does not know).
std::string_view pc_key_name(pc_key key);
pc_key pc_key_named(std::string_view name);

// The key that types c, alone or with Shift: letters ('a'..'z', 'A'..'Z'),
// digits, Space and - = [ ] \ (pc_key::none for any other).
pc_key pc_key_for_character(char c);

// The code of a typed character: its code page 437 code, or -1 when the
// code page lacks it. The keyboard types printable characters only: no
// control codes, and none of the PC's symbols in their place.
int pc_code_for_typed(char32_t character);
