// The PC keyboard's codes, as every front end gives them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/front_ends/pc_keys.h"

namespace {

// Builds an expected result that is one plain code. `extended` builds the other kind, whose value
// is the scan code a program reads after a 0, so Shift+F1 as extended(84) is read as 0, then 84.
constexpr pc_code code(uint8_t value) { return {pc_code::kind::code, value}; }
constexpr pc_code extended(uint8_t scan_code) { return {pc_code::kind::extended, scan_code}; }
// A default-made pc_code means the key gives nothing, as the table expects for Ctrl+5 and for
// pc_key::none.
constexpr pc_code none{};

TEST(pc_keys, keys_with_their_modifiers_give_the_bios_codes) {
    struct key_case {
        pc_key key;
        // A bit mask: rows join modifiers with |, so Ctrl+Shift+Z is one row, and it expects 26,
        // the same control code as Z's place in the alphabet.
        uint8_t modifiers;
        pc_code expected;
    };
    const key_case cases[] = {
        {pc_key::enter, 0, code(13)},
        {pc_key::enter, pc_ctrl, code(10)},
        {pc_key::escape, 0, code(27)},
        {pc_key::backspace, 0, code(8)},
        {pc_key::backspace, pc_ctrl, code(127)},
        {pc_key::tab, 0, code(9)},
        {pc_key::tab, pc_shift, extended(15)},
        {pc_key::tab, pc_ctrl, extended(148)},
        {pc_key::space, pc_ctrl, code(32)},
        // The cursor and editing keys; Shift changes nothing. Ctrl+Down
        // is 145 whatever the front end (a bare 80 would pause).
        {pc_key::up, 0, extended(72)},
        {pc_key::up, pc_shift, extended(72)},
        {pc_key::down, pc_ctrl, extended(145)},
        {pc_key::down, pc_alt, extended(160)},
        {pc_key::left, pc_ctrl, extended(115)},
        {pc_key::right, pc_ctrl, extended(116)},
        {pc_key::home, 0, extended(71)},
        {pc_key::end, pc_ctrl, extended(117)},
        {pc_key::page_up, pc_ctrl, extended(132)},
        {pc_key::page_down, 0, extended(81)},
        {pc_key::insert, pc_ctrl, extended(146)},
        {pc_key::del, pc_alt, extended(163)},
        // Function keys: alone, Shift, Ctrl, Alt.
        {pc_key::f1, 0, extended(59)},
        {pc_key::f10, 0, extended(68)},
        {pc_key::f1, pc_shift, extended(84)},
        {pc_key::f10, pc_ctrl, extended(103)},
        {pc_key::f4, pc_alt, extended(107)},
        {pc_key::f11, 0, extended(133)},
        {pc_key::f12, pc_shift, extended(136)},
        {pc_key::f11, pc_ctrl, extended(137)},
        {pc_key::f12, pc_alt, extended(140)},
        // Letters and digits: characters, Ctrl's control codes, Alt's scan codes.
        {pc_key::p, 0, code('p')},
        {pc_key::p, pc_shift, code('P')},
        {pc_key::a, pc_ctrl, code(1)},
        {pc_key::z, pc_ctrl | pc_shift, code(26)},
        {pc_key::x, pc_alt, extended(45)},
        {pc_key::q, pc_alt, extended(16)},
        {pc_key::m, pc_alt | pc_shift, extended(50)},
        {pc_key::digit_1, pc_alt, extended(120)},
        {pc_key::digit_0, pc_alt, extended(129)},
        {pc_key::digit_2, pc_ctrl, extended(3)},
        {pc_key::digit_5, pc_ctrl, none},
        {pc_key::minus, pc_alt, extended(130)},
        {pc_key::equal, pc_alt, extended(131)},
        {pc_key::bracket_left, pc_ctrl, code(27)},
        {pc_key::backslash, pc_ctrl, code(28)},
        // Alt wins over Ctrl.
        {pc_key::f1, pc_ctrl | pc_alt, extended(104)},
        {pc_key::none, 0, none},
    };
    // EXPECT_EQ doesn't stop the loop, so one run reports every row that differs.
    for (const key_case& c : cases) {
        const pc_code got = pc_code_for(c.key, c.modifiers);
        // The braces turn the uint8_t values into int; streamed as they are, they would print as
        // characters.
        EXPECT_EQ(got, c.expected) << pc_key_name(c.key) << " with modifiers " << int{c.modifiers} << ": got "
                                   << int(got.what) << "/" << int{got.value};
    }
}

TEST(pc_keys, every_key_is_found_by_its_name) {
    // The index is cast straight to pc_key, so the keys must run without gaps from 1 to
    // pc_key_count - 1. Value 0 is left out.
    for (int index = 1; index < pc_key_count; ++index) {
        const auto key = static_cast<pc_key>(index);
        EXPECT_FALSE(pc_key_name(key).empty()) << index;
        // The round trip also catches two keys sharing a name, since the lookup can give back only
        // one of them.
        EXPECT_EQ(pc_key_named(pc_key_name(key)), key) << pc_key_name(key);
    }
    EXPECT_EQ(pc_key_named("ArrowDown"), pc_key::down);
    EXPECT_EQ(pc_key_named("KeyA"), pc_key::a);
    EXPECT_EQ(pc_key_named("NumpadEnter"), pc_key::none);
    EXPECT_EQ(pc_key_named(""), pc_key::none);
    // Either case of a letter finds its key, but '!' gives none: a shifted symbol is not traced
    // back to the digit key it may share.
    EXPECT_EQ(pc_key_for_character('Q'), pc_key::q);
    EXPECT_EQ(pc_key_for_character('7'), pc_key::digit_7);
    EXPECT_EQ(pc_key_for_character('!'), pc_key::none);
    EXPECT_EQ(pc_key_for_character('['), pc_key::bracket_left);
    EXPECT_EQ(pc_key_for_character(' '), pc_key::space);
}

// Counts how many characters lead to each code, over all code points below 0x10000. A count of 0
// means a code can't be typed, 2 that two characters collide.
TEST(pc_keys, typed_characters_give_code_page_437_once_each) {
    // Every code of the upper half is reached from exactly one character.
    std::vector<int> seen(256, 0);
    for (uint32_t code_point = 0; code_point < 0x10000; ++code_point) {
        int code = pc_code_for_typed(code_point);
        // A negative result means no code and must be skipped before the cast, which would make it
        // a huge index. Codes must stay below 256, the size of `seen`.
        if (code >= 0) ++seen[static_cast<size_t>(code)];
    }
    for (int code = 32; code < 127; ++code) EXPECT_EQ(seen[static_cast<size_t>(code)], 1) << code;
    for (int code = 128; code < 256; ++code) EXPECT_EQ(seen[static_cast<size_t>(code)], 1) << code;
    // 127 comes from a key, Ctrl+Backspace in the table above, and not from a typed character.
    EXPECT_EQ(seen[127], 0);
    // U+263A is code 1 in code page 437, the code Ctrl+A gives, so typing it must not pass for
    // that key.
    EXPECT_EQ(pc_code_for_typed(0x263A), -1);  // no smileys from the keyboard
}

}  // namespace
