/*
 * Turns keys and typed characters into the codes a PC's keyboard gives, from one constant table
 * with a row for each key. pc_code_for and pc_key_name reach a row directly by the key's number,
 * which is why the rows must stand in the enum's order, and the build checks that they do. The
 * searches by name and by character walk the table instead and answer pc_key::none when nothing
 * matches. Typed characters don't use the table: they go through code page 437, so they can give
 * codes that no key here has.
 */
#include "platform/front_ends/pc_keys.h"

#include <iterator>

#include "platform/front_ends/cp437_unicode.h"

namespace {

// Stands in the cells of combinations that give nothing, such as Shift with a digit.
constexpr pc_code none{};
// A key of one byte: push_pc_key hands the value to push_key, so code(27) is queued as 27 alone.
constexpr pc_code code(uint8_t value) { return {pc_code::kind::code, value}; }
// A key of two bytes: push_extended_key queues 0 and then the scan code, so extended(72) is read
// as 0, 72 but counts as one key.
constexpr pc_code extended(uint8_t scan_code) { return {pc_code::kind::extended, scan_code}; }

// One key: its name, the character it types alone (0 for none), and its
// codes alone, with Shift, with Ctrl, with Alt. The name is held in the
// row itself, so the table is plain bytes with no pointers to relocate.
struct key_entry {
    // Repeats the row's own index. The searches return it, and keys_in_enum_order compares it with
    // the position.
    pc_key key;
    // Twelve letters and the closing NUL fill the 13 bytes exactly; a longer name does not compile
    // until the array grows.
    char name[13];  // "BracketRight" is the longest
    // Letters are held in lower case, which pc_key_for_character relies on when it folds capitals.
    char character;
    // One of these four is given for a key press; there are no cells for modifiers held together.
    pc_code plain, shift, ctrl, alt;
};

// Every key a front end can send, in the enum's order. Shift changes
// nothing on the cursor and editing keys; with Ctrl only 2 (a NUL, which
// the BIOS gives as 0, 3) and 6 of the digits have codes.
constexpr key_entry keys[] = {
    {pc_key::none, "", 0, none, none, none, none},
    {pc_key::escape, "Escape", 0, code(27), code(27), code(27), extended(1)},
    {pc_key::enter, "Enter", 0, code(13), code(13), code(10), extended(28)},
    {pc_key::backspace, "Backspace", 0, code(8), code(8), code(127), extended(14)},
    {pc_key::tab, "Tab", 0, code(9), extended(15), extended(148), extended(165)},
    {pc_key::space, "Space", ' ', code(32), code(32), code(32), code(32)},
    {pc_key::up, "ArrowUp", 0, extended(72), extended(72), extended(141), extended(152)},
    {pc_key::down, "ArrowDown", 0, extended(80), extended(80), extended(145), extended(160)},
    {pc_key::left, "ArrowLeft", 0, extended(75), extended(75), extended(115), extended(155)},
    {pc_key::right, "ArrowRight", 0, extended(77), extended(77), extended(116), extended(157)},
    {pc_key::home, "Home", 0, extended(71), extended(71), extended(119), extended(151)},
    {pc_key::end, "End", 0, extended(79), extended(79), extended(117), extended(159)},
    {pc_key::page_up, "PageUp", 0, extended(73), extended(73), extended(132), extended(153)},
    {pc_key::page_down, "PageDown", 0, extended(81), extended(81), extended(118), extended(161)},
    {pc_key::insert, "Insert", 0, extended(82), extended(82), extended(146), extended(162)},
    {pc_key::del, "Delete", 0, extended(83), extended(83), extended(147), extended(163)},
    {pc_key::f1, "F1", 0, extended(59), extended(84), extended(94), extended(104)},
    {pc_key::f2, "F2", 0, extended(60), extended(85), extended(95), extended(105)},
    {pc_key::f3, "F3", 0, extended(61), extended(86), extended(96), extended(106)},
    {pc_key::f4, "F4", 0, extended(62), extended(87), extended(97), extended(107)},
    {pc_key::f5, "F5", 0, extended(63), extended(88), extended(98), extended(108)},
    {pc_key::f6, "F6", 0, extended(64), extended(89), extended(99), extended(109)},
    {pc_key::f7, "F7", 0, extended(65), extended(90), extended(100), extended(110)},
    {pc_key::f8, "F8", 0, extended(66), extended(91), extended(101), extended(111)},
    {pc_key::f9, "F9", 0, extended(67), extended(92), extended(102), extended(112)},
    {pc_key::f10, "F10", 0, extended(68), extended(93), extended(103), extended(113)},
    {pc_key::f11, "F11", 0, extended(133), extended(135), extended(137), extended(139)},
    {pc_key::f12, "F12", 0, extended(134), extended(136), extended(138), extended(140)},
    {pc_key::a, "KeyA", 'a', code('a'), code('A'), code(1), extended(30)},
    {pc_key::b, "KeyB", 'b', code('b'), code('B'), code(2), extended(48)},
    {pc_key::c, "KeyC", 'c', code('c'), code('C'), code(3), extended(46)},
    {pc_key::d, "KeyD", 'd', code('d'), code('D'), code(4), extended(32)},
    {pc_key::e, "KeyE", 'e', code('e'), code('E'), code(5), extended(18)},
    {pc_key::f, "KeyF", 'f', code('f'), code('F'), code(6), extended(33)},
    {pc_key::g, "KeyG", 'g', code('g'), code('G'), code(7), extended(34)},
    {pc_key::h, "KeyH", 'h', code('h'), code('H'), code(8), extended(35)},
    {pc_key::i, "KeyI", 'i', code('i'), code('I'), code(9), extended(23)},
    {pc_key::j, "KeyJ", 'j', code('j'), code('J'), code(10), extended(36)},
    {pc_key::k, "KeyK", 'k', code('k'), code('K'), code(11), extended(37)},
    {pc_key::l, "KeyL", 'l', code('l'), code('L'), code(12), extended(38)},
    {pc_key::m, "KeyM", 'm', code('m'), code('M'), code(13), extended(50)},
    {pc_key::n, "KeyN", 'n', code('n'), code('N'), code(14), extended(49)},
    {pc_key::o, "KeyO", 'o', code('o'), code('O'), code(15), extended(24)},
    {pc_key::p, "KeyP", 'p', code('p'), code('P'), code(16), extended(25)},
    {pc_key::q, "KeyQ", 'q', code('q'), code('Q'), code(17), extended(16)},
    {pc_key::r, "KeyR", 'r', code('r'), code('R'), code(18), extended(19)},
    {pc_key::s, "KeyS", 's', code('s'), code('S'), code(19), extended(31)},
    {pc_key::t, "KeyT", 't', code('t'), code('T'), code(20), extended(20)},
    {pc_key::u, "KeyU", 'u', code('u'), code('U'), code(21), extended(22)},
    {pc_key::v, "KeyV", 'v', code('v'), code('V'), code(22), extended(47)},
    {pc_key::w, "KeyW", 'w', code('w'), code('W'), code(23), extended(17)},
    {pc_key::x, "KeyX", 'x', code('x'), code('X'), code(24), extended(45)},
    {pc_key::y, "KeyY", 'y', code('y'), code('Y'), code(25), extended(21)},
    {pc_key::z, "KeyZ", 'z', code('z'), code('Z'), code(26), extended(44)},
    {pc_key::digit_0, "Digit0", '0', code('0'), none, none, extended(129)},
    {pc_key::digit_1, "Digit1", '1', code('1'), none, none, extended(120)},
    {pc_key::digit_2, "Digit2", '2', code('2'), none, extended(3), extended(121)},
    {pc_key::digit_3, "Digit3", '3', code('3'), none, none, extended(122)},
    {pc_key::digit_4, "Digit4", '4', code('4'), none, none, extended(123)},
    {pc_key::digit_5, "Digit5", '5', code('5'), none, none, extended(124)},
    {pc_key::digit_6, "Digit6", '6', code('6'), none, code(30), extended(125)},
    {pc_key::digit_7, "Digit7", '7', code('7'), none, none, extended(126)},
    {pc_key::digit_8, "Digit8", '8', code('8'), none, none, extended(127)},
    {pc_key::digit_9, "Digit9", '9', code('9'), none, none, extended(128)},
    {pc_key::minus, "Minus", '-', code('-'), none, code(31), extended(130)},
    {pc_key::equal, "Equal", '=', code('='), none, none, extended(131)},
    {pc_key::bracket_left, "BracketLeft", '[', code('['), none, code(27), extended(26)},
    {pc_key::bracket_right, "BracketRight", ']', code(']'), none, code(29), extended(27)},
    {pc_key::backslash, "Backslash", '\\', code('\\'), none, code(28), extended(43)},
};

// Runs at compile time only. Row 0 is let off the name check because pc_key::none has an empty
// name; an empty name further down fails the build.
constexpr bool keys_in_enum_order() {
    for (int index = 0; index < pc_key_count; ++index)
        if (keys[index].key != static_cast<pc_key>(index) || (index > 0 && keys[index].name[0] == '\0')) return false;
    return true;
}
// The order check looks at the first pc_key_count rows only, so this is what catches an extra row
// at the end.
static_assert(std::size(keys) == pc_key_count, "every key has its row");
// Without this order entry_of would quietly give another key's codes: with the rows of F1 and F2
// exchanged, F1 would send 60 instead of 59.
static_assert(keys_in_enum_order(), "the rows stand in the enum's order, each with its name");

// A key number past the last row gets row 0, whose codes are all none and whose name is empty, so
// an unknown key queues nothing. The reference is to the constant table and stays valid for as
// long as the program runs.
const key_entry& entry_of(pc_key key) {
    const int index = static_cast<int>(key);
    return keys[index < pc_key_count ? index : 0];
}

}  // namespace

// With several modifiers down the first match decides, Alt before Ctrl before Shift: Ctrl and
// Shift with A give code 1, as Ctrl alone does, and adding Alt gives extended 30. Bits other than
// these three are ignored.
pc_code pc_code_for(pc_key key, uint8_t modifiers) {
    const key_entry& codes = entry_of(key);
    if ((modifiers & pc_alt) != 0) return codes.alt;
    if ((modifiers & pc_ctrl) != 0) return codes.ctrl;
    if ((modifiers & pc_shift) != 0) return codes.shift;
    return codes.plain;
}

// The view points into the table, so the caller has nothing to free or keep alive.
std::string_view pc_key_name(pc_key key) { return entry_of(key).name; }

// The match is exact, capitals included: "KeyA" is found, "keya" gives pc_key::none.
pc_key pc_key_named(std::string_view name) {
    if (name.empty()) return pc_key::none;
    for (const key_entry& entry : keys)
        if (std::string_view(entry.name) == name) return entry.key;
    return pc_key::none;
}

// Finds the key that types c without modifiers. A capital finds its letter's key, but whether
// Shift is needed is not reported; a character typed only with Shift, such as '!', has no row and
// gives pc_key::none.
pc_key pc_key_for_character(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Rows of keys that type nothing hold 0 as their character, so 0 is answered here rather than
    // compared with them.
    if (c == 0) return pc_key::none;
    for (const key_entry& entry : keys)
        if (entry.character == c) return entry.key;
    return pc_key::none;
}

// Gives -1 for a character the PC can't type, which push_typed_character reports as false.
int pc_code_for_typed(char32_t character) {
    const int typed = cp437_code_of(character);
    // Codes 1 to 31 and 127 have pictures in code page 437 but mean control keys when read from
    // the keyboard: a typed musical note, code 13, would act as Enter. An e with an acute accent,
    // code 130, passes.
    return (typed >= 0x20 && typed < 0x7F) || typed >= 0x80 ? typed : -1;
}
